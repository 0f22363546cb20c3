/*
 * Resolves a host and keeps one connected UDP socket in fd_, which is -1 whenever nothing is open.
 * Open first drops any earlier socket, so one object can be pointed at a new host.
 */
#include "services/net/datagram_client.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Orrindale::Net {

DatagramClient::~DatagramClient() { Close(); }

bool DatagramClient::Open(const std::string& host, int port, std::string& error) {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    error = std::string("cannot resolve ") + host + ": " + gai_strerror(rc);
    return false;
  }
  for (addrinfo* a = found; a; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // Connecting a UDP socket sends no packet: it fixes the peer, so Send needs no address. An
    // address that cannot be used is closed and the next one tried.
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      fd_ = fd;
      break;
    }
    close(fd);
  }
  freeaddrinfo(found);
  if (fd_ < 0) error = "cannot open a datagram socket to " + host + ":" + service;
  return fd_ >= 0;
}

bool DatagramClient::Send(std::string_view payload, std::string& error) {
  if (fd_ < 0) {
    error = "not open";
    return false;
  }
  if (send(fd_, payload.data(), payload.size(), MSG_NOSIGNAL) < 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

void DatagramClient::Close() {
  if (fd_ >= 0) close(fd_);
  // Without this a second Close, such as the destructor's after an explicit one, would close a
  // descriptor number that may by then belong to something else.
  fd_ = -1;
}

}  // namespace Orrindale::Net
