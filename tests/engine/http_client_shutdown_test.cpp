// The game quitting with a request in flight: exit destroys the HTTP client's
// threads while a worker is still reading a long reply. The run must end at
// once and cleanly (under AddressSanitizer, cleanly means no use of freed
// memory), so each case runs in a process of its own and exits from inside.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "engine/core/main_thread.h"
#include "engine/net/http_client.h"
#include "tests/support/hostile_server.h"

namespace {

using Engine::Net::HttpClient;
using Engine::Net::HttpRequest;
using Engine::Net::HttpResult;
using TestSupport::HostileServer;

// A chunked reply of about 100 MB, sent slowly enough that it is still
// arriving when the game exits.
void SlowHugeReply(HostileServer& server, int fd, std::atomic<bool>& started) {
  HostileServer::Send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
  started = true;
  const std::string chunk = "10000\r\n" + std::string(0x10000, 'z') + "\r\n";
  for (int i = 0; i < 1600; ++i)
    if (!HostileServer::Send(fd, chunk) || !server.Pause(0.002)) return;
  HostileServer::Send(fd, "0\r\n\r\n");
}

HttpRequest HugeGet(const HostileServer& server) {
  HttpRequest request;
  request.Method = "GET";
  request.Url = server.BaseUrl() + "/huge";
  request.TimeoutSeconds = 30;
  request.MaxReplyBytes = size_t{200} << 20;
  return request;
}

// Starts `requests` requests against the slow server and exits while they read.
[[noreturn]] void ExitWithRequestsInFlight(int requests, bool fromAWorker) {
  std::atomic<bool> started{false};
  // Never destroyed: the server keeps sending while the process exits.
  auto* server = new HostileServer([&](HostileServer& s, int fd, const std::string&) { SlowHugeReply(s, fd, started); });
  Engine::MainThread::MarkCurrent();
  for (int i = 0; i < requests; ++i) {
    if (fromAWorker) {
      HttpClient::Send(HugeGet(*server), [](HttpResult) {});
    } else {
      std::thread([server] { HttpClient::SendBlocking(HugeGet(*server)); }).detach();
    }
  }
  while (!started) std::this_thread::yield();
  std::fflush(stdout);
  std::exit(0);
}

TEST(HttpClientShutdown, QuittingWithRequestsInFlightExitsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* What;
    int Requests;
    bool FromAWorker;
  };
  const Case cases[] = {
      {"one request on a worker", 1, true},
      // More requests than workers: some are still queued when the game quits.
      {"every worker busy and more queued", 12, true},
      // Tools and probes send from threads of their own.
      {"blocking requests on the caller's threads", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EXIT(ExitWithRequestsInFlight(c.Requests, c.FromAWorker), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
