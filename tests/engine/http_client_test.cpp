// The HTTP client against hostile servers on loopback: a peer that trickles
// its reply cannot hold a request past its deadline, and a reply over the
// size cap fails cleanly instead of filling memory. Every hostile behaviour
// ends on its own, so a client without the guard fails these tests instead
// of hanging them.
#include <gtest/gtest.h>

#include "engine/core/main_thread.h"
#include "engine/net/http_client.h"
#include "tests/support/hostile_server.h"

namespace {

using Engine::Net::HttpClient;
using Engine::Net::HttpRequest;
using Engine::Net::HttpResult;
using TestSupport::HostileServer;

HttpRequest Get(const HostileServer& server, double timeout, size_t cap = HttpRequest::DefaultMaxReplyBytes) {
  HttpRequest request;
  request.Method = "GET";
  request.Url = server.BaseUrl() + "/x";
  request.TimeoutSeconds = timeout;
  request.MaxReplyBytes = cap;
  return request;
}

// Sends `bytes` one at a time with `gap` seconds between them.
void Trickle(HostileServer& server, int fd, const std::string& bytes, double gap) {
  for (char c : bytes) {
    if (!HostileServer::Send(fd, std::string(1, c)) || !server.Pause(gap)) return;
  }
}

TEST(HttpClientDeadline, ATricklingServerEndsAtTheWholeRequestDeadline) {
  struct Case {
    const char* What;
    HostileServer::Behaviour Answer;
  };
  const std::string body(60, 'x');
  const std::vector<Case> cases = {
      {"headers a byte at a time",
       [&](HostileServer& s, int fd, const std::string&) { Trickle(s, fd, HostileServer::Reply(body), 0.1); }},
      {"body a byte at a time",
       [&](HostileServer& s, int fd, const std::string&) {
         const std::string reply = HostileServer::Reply(body);
         const size_t headEnd = reply.find("\r\n\r\n") + 4;
         HostileServer::Send(fd, reply.substr(0, headEnd));
         Trickle(s, fd, reply.substr(headEnd), 0.1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    HostileServer server(c.Answer);
    // Each byte comes well within the per-read time; the whole reply takes ~6 s or more.
    const HttpResult result = HttpClient::SendBlocking(Get(server, 1.0));
    EXPECT_TRUE(result.NetworkError);
    EXPECT_NE(result.Error.find("Timed out"), std::string::npos) << result.Error;
  }
}

TEST(HttpClientReplyCap, RepliesOverTheCapFailAndOnesAtTheCapArrive) {
  constexpr size_t cap = 64 * 1024;
  struct Case {
    const char* What;
    size_t Bytes;
    bool Chunked;
    bool Fails;
  };
  const std::vector<Case> cases = {
      {"declared length over the cap", cap + 1, false, true},
      {"chunked reply running over the cap", cap * 4, true, true},
      {"exactly the cap", cap, false, false},
      {"chunked, under the cap", cap - 10, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    HostileServer server([&](HostileServer&, int fd, const std::string&) {
      const std::string payload(c.Bytes, 'y');
      if (!c.Chunked) {
        HostileServer::Send(fd, HostileServer::Reply(payload));
        return;
      }
      HostileServer::Send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
      for (size_t sent = 0; sent < payload.size(); sent += 4096) {
        const size_t n = std::min<size_t>(4096, payload.size() - sent);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        if (!HostileServer::Send(fd, size + payload.substr(sent, n) + "\r\n")) return;
      }
      HostileServer::Send(fd, "0\r\n\r\n");
    });
    const HttpResult result = HttpClient::SendBlocking(Get(server, 10, cap));
    EXPECT_EQ(result.NetworkError, c.Fails) << result.Error;
    if (c.Fails) {
      EXPECT_NE(result.Error.find("too large"), std::string::npos) << result.Error;
      EXPECT_TRUE(result.Body.empty());
    } else {
      EXPECT_EQ(result.Status, 200);
      EXPECT_EQ(result.Body.size(), c.Bytes);
    }
  }
}

TEST(HttpClientReplyCap, TheDefaultCapStopsAHundredMegabyteReply) {
  // The server would send 100 MB; the client stops reading after 8 MB.
  HostileServer server([](HostileServer&, int fd, const std::string&) {
    HostileServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
    const std::string block(1 << 20, 'z');
    for (int i = 0; i < 100; ++i)
      if (!HostileServer::Send(fd, block)) return;
  });
  const HttpResult result = HttpClient::SendBlocking(Get(server, 30));
  EXPECT_TRUE(result.NetworkError);
  EXPECT_NE(result.Error.find("too large"), std::string::npos) << result.Error;
}

TEST(HttpClientConnections, RequestsInABurstShareOneConnection) {
  // A server that keeps its connection open and answers every request on it.
  HostileServer server([](HostileServer& s, int fd, std::string head) {
    while (!head.empty()) {
      HostileServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
      head = s.ReadHead(fd);
    }
  });
  Engine::MainThread::MarkCurrent();
  for (int i = 0; i < 3; ++i) {
    bool done = false;
    HttpResult result;
    HttpClient::Send(Get(server, 10), [&](HttpResult r) {
      result = std::move(r);
      done = true;
    });
    for (int spins = 0; !done && spins < 2000; ++spins) {
      Engine::MainThread::WaitForWorkOrPost(0.05);
      Engine::MainThread::Drain();
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(result.Body, "ok") << result.Error;
  }
  EXPECT_EQ(server.Connections(), 1);
}

}  // namespace
