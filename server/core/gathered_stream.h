#pragma once
// The stream a worker hands the HTTP library: it reads a request the front
// end has already gathered (never the socket, so a worker never waits on a
// peer) and collects the reply for the front end to send.
#include <httplib.h>

#include <string>
#include <string_view>

namespace Server {

class GatheredStream final : public httplib::Stream {
 public:
  // `request`: the bytes received (they may hold more than one request).
  // `peerClosed`: nothing more will come, so reading past them is the end
  // of the stream rather than a failure. `continueSent`: the front end has
  // already answered "Expect: 100-continue", so the library's own is dropped.
  GatheredStream(socket_t sock, std::string_view request, bool peerClosed, bool continueSent, std::string& reply)
      : sock_(sock), request_(request), peerClosed_(peerClosed), continueSent_(continueSent), reply_(reply) {}

  // Bytes of `request` the library has read.
  size_t Consumed() const { return pos_; }

  bool is_readable() const override { return pos_ < request_.size() || peerClosed_; }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return sock_; }

 private:
  socket_t sock_;
  std::string_view request_;
  bool peerClosed_;
  bool continueSent_;
  std::string& reply_;
  size_t pos_ = 0;
};

}  // namespace Server
