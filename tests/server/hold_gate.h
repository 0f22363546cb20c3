#pragma once
// A gate for tests that hold requests inside the server: handlers Wait() at
// it (at most 10 s, so a failing test still ends), the test waits until that
// many have arrived, then opens it.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ServerTests {

class HoldGate {
 public:
  void Wait() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
  }
  // True once `count` handlers are waiting (false after 10 s).
  bool WaitForArrivals(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_ >= count; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  bool open_ = false;
};

}  // namespace ServerTests
