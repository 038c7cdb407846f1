/*
 * Counts each report first and passes it on only while the count is within the limit; End turns
 * what was dropped into one line.
 */
#include "player/diagnostics.h"

#include <cstdio>

#include "player/budgets.h"

namespace ws::player {

void Diagnostics::Report(const std::string& message) {
  if (++reports_ > budget::kBurstDiagnostics) {
    ++dropped_;
    return;
  }
  if (sink_) {
    sink_(message);
  } else {
    std::fprintf(stderr, "player: %s\n", message.c_str());
  }
}

void Diagnostics::ReportOnce(bool& reported, const std::string& message) {
  if (reported) return;
  reported = true;
  Report(message);
}

void Diagnostics::Begin() {
  reports_ = 0;
  dropped_ = 0;
}

void Diagnostics::End() {
  if (dropped_ == 0) return;
  const int dropped = dropped_;
  // Cleared before the summary is sent: with the count still past the limit, Report would drop
  // that line too.
  reports_ = 0;
  dropped_ = 0;
  Report(std::to_string(dropped) + " more reports dropped (at most " +
         std::to_string(budget::kBurstDiagnostics) + " at a time)");
}

}  // namespace ws::player
