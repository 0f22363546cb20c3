/*
 * Brings a listen address into one plain form, decides whether it is loopback and builds the URL
 * for it. The other functions rely on NormalizeListenAddress, so brackets and "localhost" are
 * handled in one place. ParseListenOption splits host from port, checks both, and writes `address`
 * and `port` only after both have passed.
 */
#include "server/listen_address.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace Server {

std::string NormalizeListenAddress(std::string_view address) {
  if (address.size() >= 2 && address.front() == '[' && address.back() == ']') address = address.substr(1, address.size() - 2);
  if (address == "localhost") return "127.0.0.1";
  return std::string(address);
}

bool IsLoopbackAddress(std::string_view address) {
  const std::string plain = NormalizeListenAddress(address);
  in_addr v4{};
  if (inet_pton(AF_INET, plain.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, plain.c_str(), &v6) == 1) {
    static const in6_addr loopback = IN6ADDR_LOOPBACK_INIT;
    return std::memcmp(&v6, &loopback, sizeof v6) == 0;
  }
  return false;
}

std::string HttpBaseUrl(std::string_view address, int port) {
  const std::string plain = NormalizeListenAddress(address);
  // A colon marks IPv6, whose brackets must go back so the port can be told from the address.
  const bool v6 = plain.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + plain + "]" : plain) + ":" + std::to_string(port);
}

bool ParseListenOption(std::string_view text, std::string& address, int& port, std::string& error) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) {
    error = "expected HOST:PORT, e.g. 127.0.0.1:8420 or [::1]:8420";
    return false;
  }
  std::string_view host = text.substr(0, colon);
  const std::string_view portText = text.substr(colon + 1);
  // A bare IPv6 address without brackets: its last colon is not a port separator.
  if (host.find(':') != std::string_view::npos && !(host.front() == '[' && host.back() == ']')) {
    error = "write an IPv6 address in brackets, e.g. [::1]:8420";
    return false;
  }
  int value = -1;
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
  // `end` must reach the end of the text, so "80x" is refused although 80 was read. Port 0 passes.
  if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size() || value < 0 || value > 65535) {
    error = "the port must be a number from 0 to 65535";
    return false;
  }
  if (!IsLoopbackAddress(host)) {
    error = "the local backend listens on loopback only (127.0.0.0/8 or [::1]), not " + std::string(host);
    return false;
  }
  address = NormalizeListenAddress(host);
  port = value;
  return true;
}

}  // namespace Server
