#include "engine/net/http_threads.h"

#include <atomic>
#include <chrono>

#include "engine/core/main_thread.h"
#include "engine/net/connections.h"

namespace Engine::Net {
namespace {

// Outlives every static destructor (it has none), so a late caller sees it.
std::atomic<bool> gShutDown{false};

constexpr std::chrono::milliseconds kIdleClose{250};
// The longest exit waits for cut requests on other threads to let go.
constexpr std::chrono::seconds kLetGo{5};

}  // namespace

HttpThreads* HttpThreads::Get() {
  if (gShutDown.load()) return nullptr;
  static HttpThreads threads;
  return gShutDown.load() ? nullptr : &threads;
}

HttpThreads::HttpThreads() {
  // The main thread's queue, which the workers post to, must be made first so
  // that it is destroyed after us.
  MainThread::PendingWork();
}

bool HttpThreads::Run(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return false;
    jobs_.push_back(std::move(job));
    if (threads_.size() < kThreads && idle_ == 0) threads_.emplace_back([this] { Loop(); });
  }
  changed_.notify_one();
  return true;
}

bool HttpThreads::ShuttingDown() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

bool HttpThreads::Enter() {
  std::lock_guard lock(mutex_);
  if (stop_) return false;
  ++running_;
  return true;
}

void HttpThreads::Leave() {
  {
    std::lock_guard lock(mutex_);
    --running_;
  }
  changed_.notify_all();
}

HttpThreads::~HttpThreads() {
  gShutDown = true;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  // Requests in flight end now rather than at their deadline, so exit does not wait on them.
  watcher_.ExpireAll();
  for (auto& t : threads_) t.join();
  {
    // Requests on threads of the caller's own, cut above, let go within a few milliseconds.
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kLetGo, [this] { return running_ == 0; });
  }
  watcher_.Stop();
}

void HttpThreads::Loop() {
  KeepConnectionsOnThisThread();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      // A burst of requests shares connections; once the burst is over they
      // are closed, so a server never waits on our idle sockets to stop.
      if (!changed_.wait_for(lock, kIdleClose, [this] { return stop_ || !jobs_.empty(); })) {
        lock.unlock();
        CloseIdleConnections();
        lock.lock();
        changed_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      }
      --idle_;
      // Jobs queued before shutdown still run (and end at once), so each reports its end.
      if (jobs_.empty()) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
  CloseIdleConnections();
}

}  // namespace Engine::Net
