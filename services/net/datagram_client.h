#pragma once
// A connected UDP socket: opening resolves the host once; each Send is one
// datagram. Used by the network log to reach its collector.
#include <string>
#include <string_view>

namespace Orrindale::Net {

class DatagramClient {
 public:
  DatagramClient() = default;
  ~DatagramClient();
  DatagramClient(const DatagramClient&) = delete;
  DatagramClient& operator=(const DatagramClient&) = delete;

  // False with the reason in `error` when the host does not resolve or the socket cannot open.
  bool Open(const std::string& host, int port, std::string& error);
  bool IsOpen() const { return fd_ >= 0; }
  bool Send(std::string_view payload, std::string& error);
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace Orrindale::Net
