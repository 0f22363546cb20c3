#pragma once
// What a stand-in SDK was asked to send, kept for tests and the debug console.
// Bounded: only the latest events stay, so a long run never grows it.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Orrindale::Sdk {

struct SdkEvent {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Parameters;  // in the order given
};

class SdkEventLog {
 public:
  static constexpr size_t Capacity = 256;

  void Add(SdkEvent event) {
    std::lock_guard lock(mutex_);
    ++total_;
    events_.push_back(std::move(event));
    while (events_.size() > Capacity) events_.pop_front();
  }
  std::vector<SdkEvent> Events() const {
    std::lock_guard lock(mutex_);
    return {events_.begin(), events_.end()};
  }
  size_t Total() const {
    std::lock_guard lock(mutex_);
    return total_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    total_ = 0;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<SdkEvent> events_;
  size_t total_ = 0;
};

}  // namespace Orrindale::Sdk
