// Raw bytes as the game's HTTP client reads them: whatever a server sends
// back (status lines, headers, chunked or sized bodies, early closes), the
// request ends, within its deadline and its reply cap, as an answer or a
// network error. A server of our own on loopback sends the input as its reply.
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "fuzz/loopback_socket.h"

namespace {

// Answers each connection with the current reply, then closes it.
class ReplyServer {
 public:
  ReplyServer() {
    listener_ = FuzzSupport::Listen(port_);
    if (listener_ < 0) std::abort();
    std::thread([this] { Loop(); }).detach();  // lives as long as the process
  }
  int Port() const { return port_; }
  void SetReply(std::string reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }

 private:
  void Loop() {
    for (;;) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      // The request's head, so the client is past sending.
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
      }
      std::string reply;
      {
        std::lock_guard lock(mutex_);
        reply = reply_;
      }
      FuzzSupport::SendAll(fd, reply);
      ::shutdown(fd, SHUT_WR);
      FuzzSupport::Close(fd);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::string reply_;
};

ReplyServer& TheServer() {
  static ReplyServer* server = new ReplyServer();
  return *server;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  TheServer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReplyServer& server = TheServer();
  server.SetReply(std::string(reinterpret_cast<const char*>(data), size));
  Engine::Net::HttpRequest request;
  request.Method = size % 2 ? "GET" : "POST";
  request.Url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/Client/Fuzz";
  request.Body = "{}";
  request.TimeoutSeconds = 2;
  request.MaxReplyBytes = 1 << 20;
  const Engine::Net::HttpResult result = Engine::Net::HttpClient::SendBlocking(request);
  if (result.NetworkError && result.Error.empty()) std::abort();  // a failure always says what failed
  if (!result.NetworkError && result.Body.size() > request.MaxReplyBytes) std::abort();
  return 0;
}
