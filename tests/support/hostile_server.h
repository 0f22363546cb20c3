#pragma once
// A server on loopback that answers every connection with a scripted
// behaviour (trickle, flood, malformed replies). It reads the request's head
// first, so the client is past sending when the behaviour starts. Every
// behaviour ends on its own, and the destructor closes everything, so a test
// against it is bounded however the client behaves.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

class HostileServer {
 public:
  // `answer(fd, requestHead)` writes whatever it likes to the socket; returning
  // from it closes the connection. `Send` and `Stopping` help it along.
  using Behaviour = std::function<void(HostileServer& server, int fd, const std::string& requestHead)>;

  explicit HostileServer(Behaviour answer);
  ~HostileServer();
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }
  bool Stopping() const { return stopping_; }
  int Connections() const { return connections_; }

  // Writes all of `bytes`; false when the peer has gone.
  static bool Send(int fd, const std::string& bytes);
  // A 200 reply with `body` and a Content-Length.
  static std::string Reply(const std::string& body, int status = 200);
  // The next request's head on a kept-alive connection; "" when it closed.
  std::string ReadHead(int fd) const;
  // Sleeps in small steps; false when the server is stopping.
  bool Pause(double seconds) const;

 private:
  void AcceptLoop();

  Behaviour answer_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<int> sockets_;
};

}  // namespace TestSupport
