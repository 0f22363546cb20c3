#pragma once
// The HTTP client's threads and their one owner: a small pool of workers that
// run requests, and the deadline watcher those requests use. Made on first
// use and destroyed at exit, in this order: no new request is taken, every
// request in flight is cut, the workers are joined, and only then does the
// watcher stop, so no request can outlive what it uses. A request that starts
// once shutdown has begun ends at once as a network error; one running on a
// thread of the caller's own is cut as well, and waited for.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/net/deadline_watcher.h"

namespace Engine::Net {

class HttpThreads {
 public:
  // The process's one instance; nullptr once it has been shut down (at exit).
  static HttpThreads* Get();

  // Marks a request as running for as long as it lives; shutdown waits for
  // every one (after cutting it). Empty when shutting down: fail at once.
  class Request {
   public:
    explicit Request(HttpThreads* owner) : owner_(owner && owner->Enter() ? owner : nullptr) {}
    ~Request() {
      if (owner_) owner_->Leave();
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    explicit operator bool() const { return owner_ != nullptr; }
    HttpThreads* operator->() const { return owner_; }

   private:
    HttpThreads* owner_;
  };

  // Runs `job` on a worker; false (and `job` dropped) when shutting down.
  bool Run(std::function<void()> job);
  DeadlineWatcher& Watcher() { return watcher_; }
  // True from the start of shutdown: requests started now fail at once.
  bool ShuttingDown() const;

  ~HttpThreads();

 private:
  HttpThreads();
  void Loop();
  bool Enter();
  void Leave();

  // Enough that one hung request (waiting for its time-out) never holds up the others.
  static constexpr size_t kThreads = 8;

  // Declared first, so it is destroyed after the workers below are joined.
  DeadlineWatcher watcher_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  size_t idle_ = 0;
  int running_ = 0;  // requests between Enter and Leave, on any thread
  bool stop_ = false;
};

}  // namespace Engine::Net
