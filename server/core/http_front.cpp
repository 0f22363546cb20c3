#include "server/core/http_front.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

namespace Server {
namespace {

using Clock = std::chrono::steady_clock;

// Short waits, so a stopping server is noticed within a tenth of a second.
constexpr int kSliceMs = 100;

thread_local bool tCloseAfterRequest = false;

// A socket stream whose reads share one deadline per request.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, std::chrono::milliseconds writeTimeout, const std::atomic<socket_t>& listening)
      : sock_(sock), writeTimeout_(writeTimeout), listening_(listening) {}

  void StartRequest(std::chrono::milliseconds readBudget) { deadline_ = Clock::now() + readBudget; }
  bool HasBuffered() const { return pos_ < len_; }

  // Waits for the first byte of the next request; false when the peer is
  // idle too long, gone, or the server stops.
  bool WaitForRequest(std::chrono::milliseconds idle) {
    if (!Flush()) return false;
    if (HasBuffered()) return true;
    const auto until = Clock::now() + idle;
    while (Clock::now() < until) {
      if (Stopping()) return false;
      const int r = Poll(POLLIN, std::min<int64_t>(kSliceMs, Remaining(until)));
      if (r > 0) return true;
      if (r < 0) return false;
    }
    return false;
  }

  bool is_readable() const override { return Flush() && (HasBuffered() || WaitUntil(POLLIN, deadline_)); }
  bool is_writable() const override { return WaitUntil(POLLOUT, Clock::now() + writeTimeout_); }

  ssize_t read(char* ptr, size_t size) override {
    // A reply written so far (say "100 Continue") goes out before we wait.
    if (!Flush()) return -1;
    if (!HasBuffered()) {
      // The request's deadline holds however fast its bytes come.
      if (Clock::now() >= deadline_) return -1;
      // What has already arrived is taken at once; only an empty socket waits.
      ssize_t n = ::recv(sock_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        if (!WaitUntil(POLLIN, deadline_)) return -1;
        n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
      }
      if (n <= 0) return n;
      pos_ = 0;
      len_ = static_cast<size_t>(n);
    }
    const size_t n = std::min(size, len_ - pos_);
    std::memcpy(ptr, buffer_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  // A reply's status line, headers and body are written separately; they are
  // gathered and sent together (one packet, one wake-up of the peer) when
  // the request is done, before the next read, or when much has piled up.
  ssize_t write(const char* ptr, size_t size) override {
    if (out_.size() + size > kGatherBytes) {
      if (!Flush()) return -1;
      if (size >= kGatherBytes) return SendAll(ptr, size) ? static_cast<ssize_t>(size) : -1;
    }
    out_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }

  // Sends what was gathered; false when the peer does not take it in time.
  bool Flush() const {
    if (out_.empty()) return true;
    const bool sent = SendAll(out_.data(), out_.size());
    out_.clear();
    return sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  bool Stopping() const { return listening_.load() == INVALID_SOCKET; }

  static int64_t Remaining(Clock::time_point until) {
    return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
  }

  int Poll(short events, int64_t ms) const {
    pollfd fd{sock_, events, 0};
    int r;
    do {
      r = ::poll(&fd, 1, static_cast<int>(ms));
    } while (r < 0 && errno == EINTR);
    if (r > 0 && (fd.revents & (POLLERR | POLLNVAL))) return -1;
    return r;
  }

  bool SendAll(const char* data, size_t size) const {
    while (size > 0) {
      const ssize_t n = ::send(sock_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        data += n;
        size -= static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        if (!is_writable()) return false;
        continue;
      }
      return false;
    }
    return true;
  }

  bool WaitUntil(short events, Clock::time_point until) const {
    while (true) {
      if (Stopping()) return false;
      const int64_t left = Remaining(until);
      const int r = Poll(events, std::min<int64_t>(kSliceMs, left));
      if (r > 0) return true;
      if (r < 0 || left == 0) return false;
    }
  }

  void Address(bool remote, std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int rc = remote ? ::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len)
                          : ::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc != 0) return;
    std::array<char, NI_MAXHOST> host{};
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host.data(), host.size(), nullptr, 0, NI_NUMERICHOST) == 0) {
      ip = host.data();
    }
    port = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                      : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  }

  socket_t sock_;
  std::chrono::milliseconds writeTimeout_;
  const std::atomic<socket_t>& listening_;
  Clock::time_point deadline_ = Clock::now();
  static constexpr size_t kGatherBytes = 64 * 1024;
  std::array<char, 16 * 1024> buffer_{};
  mutable std::string out_;
  size_t pos_ = 0;
  size_t len_ = 0;
};

}  // namespace

HttpFront::HttpFront(HttpLimits limits) : limits_(limits) {
  const size_t threads = static_cast<size_t>(std::max(2, limits_.ConnectionThreads));
  new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
}

void HttpFront::CloseAfterThisRequest() { tCloseAfterRequest = true; }

void HttpFront::RaiseBacklog() {
  const socket_t sock = svr_sock_;
  // listen() again on a listening socket only changes its backlog.
  if (sock != INVALID_SOCKET) ::listen(sock, std::max(16, limits_.ListenBacklog));
}

bool HttpFront::process_and_close_socket(socket_t sock) {
  ++active_;
  const int on = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  {
    DeadlineStream stream(sock, limits_.Write, svr_sock_);
    for (int left = std::max(1, limits_.MaxRequestsPerConnection); left > 0; --left) {
      if (!stream.WaitForRequest(limits_.KeepAliveIdle)) break;
      stream.StartRequest(limits_.RequestRead);
      bool closed = false;
      const bool closeAfter = left == 1 || Stopping();
      tCloseAfterRequest = false;
      const bool served = process_request(stream, closeAfter, closed, [](httplib::Request&) {});
      if (!stream.Flush() || !served || closed || tCloseAfterRequest) break;
    }
    stream.Flush();
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  --active_;
  return true;
}

}  // namespace Server
