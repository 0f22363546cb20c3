#pragma once
// The HTTP side of the local backend: the library's request parser and
// handlers behind an event loop of our own, so that no peer can hold a worker.
//   - One thread watches every connection (epoll). It gathers each request
//     whole (request line, headers and body, see request_framing.h) before
//     a worker sees it: a trickling or idle peer costs a buffer, not a thread.
//   - Workers only parse and answer gathered requests, and never wait to
//     write: what the peer does not take at once, the loop sends later. A
//     worker keeps a kept-alive connection for the peer's next request only
//     when that request arrives whole within FollowUpWait (2 ms).
//   - Deadlines: a request must arrive whole within RequestRead of its first
//     byte; a kept-alive connection waits at most KeepAliveIdle for the
//     next; a reply must make progress within Write.
//   - Under pressure (MaxConnections open, bounded by the open-file limit) a
//     newcomer takes the place of the longest-idle kept-alive connection,
//     else of the request that has been arriving longest; when every
//     connection is being answered, the newcomer gets 503.
//   - The port is this server's alone: a second server cannot bind it.
//   - Replies go out at once (TCP_NODELAY); the listen backlog is raised.
// Drive it as: register handlers, Bind(), Serve() on a thread of its own,
// Stop() from any thread (Serve returns once requests in flight are answered).
#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Server {

struct HttpLimits {
  std::chrono::milliseconds RequestRead{10'000};  // request line + headers + body, as a whole
  std::chrono::milliseconds KeepAliveIdle{5'000};
  std::chrono::milliseconds Write{10'000};        // a reply making no progress is dropped
  std::chrono::milliseconds Linger{2'000};        // a closing connection drains the peer's unread bytes
  std::chrono::milliseconds FollowUpWait{2};      // a worker waits this long for a kept-alive peer's next request
  int MaxRequestsPerConnection = 1000;
  int ListenBacklog = 1024;
  int RequestThreads = 64;                        // requests answered at once
  int MaxConnections = 10'000;
  size_t MaxHeaderBytes = 64 * 1024;
  size_t MaxBodyBytes = 4 << 20;
};

class HttpFront final : private httplib::Server {
 public:
  explicit HttpFront(HttpLimits limits);
  ~HttpFront() override;
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Handlers, as the library takes them.
  using httplib::Server::Delete;
  using httplib::Server::Get;
  using httplib::Server::Post;
  using httplib::Server::Put;
  using httplib::Server::set_error_handler;
  using httplib::Server::set_exception_handler;
  using httplib::Server::set_payload_max_length;

  // Listens on `host` (a numeric address) and `port` (0 = any free port).
  // The port, or -1 with `error` saying why (for instance another server on it).
  int Bind(const std::string& host, int port, std::string& error);
  // Serves until Stop().
  void Serve();
  // Stops accepting and closes waiting connections; requests being answered
  // finish first. Any thread, any time, more than once.
  void Stop();

  // A handler that leaves a body unread ends its connection after the reply.
  static void CloseAfterThisRequest();
  // Connections open right now (tests and the slow-peer benchmark).
  int OpenConnections() const { return open_.load(); }

 private:
  struct Connection;
  enum class Phase { Idle, Gathering, Working, Writing, Closing };

  // --- the loop (http_front.cpp) ---
  void Accept();
  void Admit(int fd);
  bool ShedOne();
  void OnEvent(Connection& c, uint32_t events);
  void Receive(Connection& c);
  void TryDispatch(Connection& c);
  void Dispatch(Connection& c, bool cutShort);
  void Resume(Connection& c);
  void AfterReply(Connection& c);
  void StartRequest(Connection& c);
  void BecomeIdle(Connection& c);
  void BeginClose(Connection& c);
  void Close(Connection& c);
  void Watch(Connection& c, uint32_t events);
  void Unwatch(Connection& c);
  bool SendPending(Connection& c);
  void Sweep();
  void BeginStopping();
  bool Stopping() const { return stopping_.load(); }

  // --- workers ---
  void WorkerLoop();
  void Answer(Connection& c);
  // The next request is there, whole (read within FollowUpWait when none was buffered).
  bool NextRequestArrives(Connection& c);
  void HandBack(Connection* c);

  HttpLimits limits_;
  int epoll_ = -1;
  int wake_ = -1;  // eventfd: Stop() and workers handing connections back
  std::atomic<bool> stopping_{false};
  std::atomic<int> open_{0};
  int maxConnections_ = 0;
  bool listening_ = false;  // loop thread only
  std::chrono::steady_clock::time_point acceptPausedUntil_{};
  std::chrono::steady_clock::time_point lastSweep_{};
  std::vector<std::unique_ptr<Connection>> byFd_;  // loop thread only
  std::list<Connection*> idle_;                    // longest idle first
  std::string busyReply_;                          // the 503, written once
  std::array<char, 64 * 1024> readBuffer_{};

  std::mutex workMutex_;
  std::condition_variable workReady_;
  std::deque<Connection*> work_;
  bool workersStop_ = false;
  std::vector<std::thread> workers_;

  std::mutex returnMutex_;
  std::vector<Connection*> returned_;
};

}  // namespace Server
