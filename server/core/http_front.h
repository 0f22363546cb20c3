#pragma once
// The HTTP side of the local backend: the library's server with our own
// connection loop, so that a peer cannot hold a worker for long.
//   - The request line, headers and body must arrive within one deadline per
//     request (a peer trickling a byte a second is cut off, whatever the
//     per-read time-out would allow).
//   - Kept-alive connections wait for their next request a bounded time and
//     give way when the server stops.
//   - Replies go out at once (TCP_NODELAY): no delayed-acknowledgement stall
//     on kept-alive connections.
//   - The listen backlog is raised after binding (the library's is tiny).
#include <httplib.h>

#include <atomic>
#include <chrono>

namespace Server {

struct HttpLimits {
  std::chrono::milliseconds RequestRead{10'000};  // request line + headers + body
  std::chrono::milliseconds KeepAliveIdle{5'000};
  std::chrono::milliseconds Write{10'000};        // per write
  int MaxRequestsPerConnection = 1000;
  int ListenBacklog = 1024;
  int ConnectionThreads = 64;
};

class HttpFront final : public httplib::Server {
 public:
  explicit HttpFront(HttpLimits limits);
  // After bind_to_port / bind_to_any_port.
  void RaiseBacklog();
  // A handler that leaves a body unread ends its connection after the reply.
  static void CloseAfterThisRequest();
  // Connections being served right now (tests and the slow-peer benchmark).
  int ActiveConnections() const { return active_.load(); }

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool Stopping() const { return svr_sock_ == INVALID_SOCKET; }

  HttpLimits limits_;
  std::atomic<int> active_{0};
};

}  // namespace Server
