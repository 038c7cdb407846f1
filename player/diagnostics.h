// Engine-internal header.
// The engine's reports that are not errors (trace output, scripts or drawing cut off by a
// budget, images that cannot be decoded): to the host's callback, or standard error without
// one; at most budget::kBurstDiagnostics of them between Begin and End, the rest counted in
// one line at End, so that a movie cannot flood its host.
#pragma once

#include <functional>
#include <string>

namespace ws::player {

class Diagnostics {
 public:
  explicit Diagnostics(std::function<void(const std::string&)> sink) : sink_(std::move(sink)) {}

  void Report(const std::string& message);
  // A budget's cut-off, reported the first time only: `reported` remembers it.
  void ReportOnce(bool& reported, const std::string& message);
  // Around one outside event, or one frame drawn.
  void Begin();
  void End();

 private:
  std::function<void(const std::string&)> sink_;
  int reports_ = 0, dropped_ = 0;
};

}  // namespace ws::player
