/*
 * Serves a request to the HTTP library from memory and appends what the library writes to the
 * caller's reply string. Reading moves pos_ forward, and the caller then drops Consumed() bytes,
 * which leaves a pipelined request in place.
 */
#include "server/core/gathered_stream.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace Server {
namespace {

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// A failed socket lookup leaves ip and port as the caller set them; if only the conversion to text
// fails, port is still filled in.
void SocketAddress(socket_t sock, bool remote, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  const int rc = remote ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len)
                        : ::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
  if (rc != 0) return;
  std::array<char, NI_MAXHOST> host{};
  if (::getnameinfo(reinterpret_cast<sockaddr*>(&addr), len, host.data(), host.size(), nullptr, 0, NI_NUMERICHOST) == 0) {
    ip = host.data();
  }
  port = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                    : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

}  // namespace

ssize_t GatheredStream::read(char* ptr, size_t size) {
  if (pos_ >= request_.size()) return peerClosed_ ? 0 : -1;
  const size_t n = std::min(size, request_.size() - pos_);
  std::memcpy(ptr, request_.data() + pos_, n);
  pos_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t GatheredStream::write(const char* ptr, size_t size) {
  // Matches only when the interim reply comes as one whole write. It is reported as written so the
  // library carries on, and clearing the flag limits this to one drop.
  if (continueSent_ && std::string_view(ptr, size) == kContinue) {
    continueSent_ = false;
    return static_cast<ssize_t>(size);
  }
  reply_.append(ptr, size);
  return static_cast<ssize_t>(size);
}

void GatheredStream::get_remote_ip_and_port(std::string& ip, int& port) const { SocketAddress(sock_, true, ip, port); }
void GatheredStream::get_local_ip_and_port(std::string& ip, int& port) const { SocketAddress(sock_, false, ip, port); }

}  // namespace Server
