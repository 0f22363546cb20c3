#pragma once
// Ends HTTP requests that pass their deadline. httplib's own time-outs count
// per read, so a peer that sends one byte per second would never time out: at
// the deadline the watcher shuts the request's socket down (httplib's stop())
// and keeps doing so every few milliseconds until the request lets go, in
// case the socket was still being opened the first time.
//
// Owned by HttpThreads, which stops it only after every worker has been
// joined. `ExpireAll` is the shutdown path: every request watched now or
// later ends at once.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace Engine::Net {

class DeadlineWatcher {
 public:
  using Clock = std::chrono::steady_clock;

  DeadlineWatcher() = default;
  ~DeadlineWatcher() { Stop(); }
  DeadlineWatcher(const DeadlineWatcher&) = delete;
  DeadlineWatcher& operator=(const DeadlineWatcher&) = delete;

  // Watches `client` until Unwatch; sets `expired` when it cuts the request.
  // Both must stay alive until Unwatch returns.
  uint64_t Watch(httplib::Client& client, Clock::time_point deadline, std::atomic<bool>& expired);
  // After this returns the watcher no longer touches the client.
  void Unwatch(uint64_t id);
  // Cuts every request in flight, and every one watched from now on.
  void ExpireAll();
  // Joins the watcher's thread; requests still watched are no longer cut.
  void Stop();

 private:
  struct Entry {
    Clock::time_point Deadline;
    httplib::Client* Client;
    std::atomic<bool>* Expired;
  };

  void Loop();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<uint64_t, Entry> entries_;
  uint64_t lastId_ = 0;
  std::thread thread_;
  bool expireAll_ = false;
  bool stop_ = false;
};

}  // namespace Engine::Net
