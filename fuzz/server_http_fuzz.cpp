// Raw bytes on the server's socket: request lines, headers, chunked and
// sized bodies, pipelined requests, as any peer could send them. The server
// answers or closes, never crashes, and still answers a normal request after.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "fuzz/loopback_socket.h"
#include "server/local_server.h"

namespace {

Server::LocalServer& TheServer() {
  static Server::LocalServer* server = [] {
    auto* s = new Server::LocalServer();  // kept for the whole run
    Server::ServerSettings settings;
    settings.InProcess = true;
    settings.WorkerThreads = 2;
    if (!s->Start(settings)) std::abort();
    return s;
  }();
  return *server;
}

// The server's clock answers anyone: a normal request must still get it.
void CheckStillAnswering() {
  const int fd = FuzzSupport::Connect(TheServer().Port());
  if (fd < 0) std::abort();
  const std::string body = "{}";
  FuzzSupport::SendAll(fd, "POST /api/GetServerTime HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 2\r\n\r\n" + body);
  const std::string reply = FuzzSupport::ReadUntilClosed(fd, 10, 1 << 20);
  FuzzSupport::Close(fd);
  if (reply.rfind("HTTP/1.1 ", 0) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  TheServer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int runs = 0;
  const int fd = FuzzSupport::Connect(TheServer().Port());
  if (fd < 0) std::abort();
  FuzzSupport::SendAll(fd, std::string_view(reinterpret_cast<const char*>(data), size));
  ::shutdown(fd, SHUT_WR);
  // An answer, or the connection closed: bounded by the server's read deadline.
  (void)FuzzSupport::ReadUntilClosed(fd, 15, 16 << 20);
  FuzzSupport::Close(fd);
  if (++runs % 64 == 0) CheckStillAnswering();
  return 0;
}
