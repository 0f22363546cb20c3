/*
 * A background thread sleeps until the earliest deadline in a shared table, then flags and stops
 * each client that is due. Watch starts the thread on first use and wakes it, since the new
 * deadline may be the earliest. Loop holds the mutex while it touches a client, so Unwatch cannot
 * return in the middle of a cut.
 */
#include "engine/net/deadline_watcher.h"

#include <algorithm>

namespace Engine::Net {
namespace {

// How often a cut request is cut again until it lets go.
constexpr std::chrono::milliseconds kRecut{20};

}  // namespace

uint64_t DeadlineWatcher::Watch(httplib::Client& client, Clock::time_point deadline, std::atomic<bool>& expired) {
  uint64_t id;
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable() && !stop_) thread_ = std::thread([this] { Loop(); });
    id = ++lastId_;
    entries_.emplace(id, Entry{expireAll_ ? Clock::now() : deadline, &client, &expired});
  }
  changed_.notify_one();
  return id;
}

void DeadlineWatcher::Unwatch(uint64_t id) {
  std::lock_guard lock(mutex_);
  entries_.erase(id);
}

void DeadlineWatcher::ExpireAll() {
  {
    std::lock_guard lock(mutex_);
    expireAll_ = true;
    const auto now = Clock::now();
    for (auto& [id, e] : entries_) e.Deadline = std::min(e.Deadline, now);
  }
  changed_.notify_all();
}

void DeadlineWatcher::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  // Joined with the mutex released, because Loop must take it again to leave its wait.
  if (thread_.joinable()) thread_.join();
}

void DeadlineWatcher::Loop() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    auto next = Clock::time_point::max();
    // Recomputed after every wake, so a spurious wake-up or an erased entry cuts nothing early.
    for (const auto& [id, e] : entries_) next = std::min(next, e.Deadline);
    if (next == Clock::time_point::max()) {
      changed_.wait(lock);
    } else {
      changed_.wait_until(lock, next);
    }
    const auto now = Clock::now();
    for (auto& [id, e] : entries_) {
      if (e.Deadline > now) continue;
      e.Expired->store(true);
      e.Client->stop();
      e.Deadline = now + kRecut;
    }
  }
}

}  // namespace Engine::Net
