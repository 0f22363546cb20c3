/*
 * Listens on a free loopback port, accepts connections on one thread and gives each its own worker
 * thread. A worker reads one request, runs the scripted answer on the socket, then ends its
 * sending side and briefly drains what the client still sends. The stopping flag ties the threads
 * together: the polls time out within 50 ms so that the flag is read again. The destructor sets
 * it, joins the acceptor and then the workers, and closes the sockets last.
 */
#include "tests/support/hostile_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace TestSupport {

HostileServer::HostileServer(Behaviour answer) : answer_(std::move(answer)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the kernel pick a free port, which getsockname reads back below, so tests running
  // side by side do not collide.
  addr.sin_port = 0;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener_, 16);
  socklen_t length = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length);
  port_ = ntohs(addr.sin_port);
  // Started last, because the loop uses listener_ from its first step.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

HostileServer::~HostileServer() {
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  // Once the acceptor has ended, nothing adds to workers_ or sockets_, so the loops below can walk
  // them.
  acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    // Shutdown wakes a worker blocked in send or recv. Closing waits until after the joins, as a
    // closed descriptor's number could be reused while a worker still holds it.
    for (int fd : sockets_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : workers_) t.join();
  for (int fd : sockets_) ::close(fd);
  ::close(listener_);
}

void HostileServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    ++connections_;
    std::lock_guard lock(mutex_);
    sockets_.push_back(fd);
    workers_.emplace_back([this, fd] {
      const std::string head = ReadHead(fd);
      if (head.empty()) return;
      if (!stopping_) answer_(*this, fd, head);
      // A graceful close: the client reads everything that was sent.
      ::shutdown(fd, SHUT_WR);
      char rest[4096];
      // At most 20 rounds of up to 10 ms, so a client that never closes holds the worker for about
      // 200 ms.
      for (int i = 0; i < 20 && !stopping_; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0 && ::recv(fd, rest, sizeof rest, 0) <= 0) break;
      }
    });
  }
}

std::string HostileServer::ReadHead(int fd) const {
  // The request head (and a short body, if it came with it).
  std::string head;
  char buffer[4096];
  while (!stopping_ && head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // An empty head tells the worker to skip the answer.
    if (n <= 0) return {};
    head.append(buffer, static_cast<size_t>(n));
  }
  if (stopping_) return {};
  // The body too (by its Content-Length): closing with unread bytes would
  // reset the connection before the client reads the answer.
  size_t length = 0;
  for (const char* name : {"Content-Length: ", "content-length: "}) {
    // Both spellings are 16 characters long, so at + 16 is the first digit. Without the header,
    // length stays 0 and no body is awaited.
    if (size_t at = head.find(name); at != std::string::npos) length = std::strtoul(head.c_str() + at + 16, nullptr, 10);
  }
  const size_t bodyStart = head.find("\r\n\r\n") + 4;
  // With the body starting at byte 100 and a length of 20, this reads on until 120 bytes are held.
  while (!stopping_ && head.size() < bodyStart + length) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, static_cast<size_t>(n));
  }
  return head;
}

bool HostileServer::Send(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end
    // the test binary. A send may take only part of the bytes, hence the loop.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

std::string HostileServer::Reply(const std::string& body, int status) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

bool HostileServer::Pause(double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (stopping_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !stopping_;
}

}  // namespace TestSupport
