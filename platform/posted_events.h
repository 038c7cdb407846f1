// The queue behind Platform::PostEvent on the real platforms: events queued by the program
// itself, run from the event loop in the order they were posted.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

namespace ws::platform {

class PostedEvents {
 public:
  void Post(std::function<void()> event) { queue_.push_back(std::move(event)); }

  // Runs what was queued before this call; events posted by these handlers wait for the next.
  void RunQueued() {
    size_t n = queue_.size();
    while (n-- > 0 && !queue_.empty()) {
      std::function<void()> event = std::move(queue_.front());
      queue_.pop_front();
      event();
    }
  }

  bool empty() const { return queue_.empty(); }

 private:
  std::deque<std::function<void()>> queue_;
};

}  // namespace ws::platform
