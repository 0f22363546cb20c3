#pragma once
// A local backend on loopback for one test, with blocking requests against it.
#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/call_layer/percent_escape.h"
#include "engine/net/http_client.h"
#include "server/local_server.h"
#include "tests/support/test_support.h"

namespace ServerTests {

using Json = nlohmann::json;

struct Reply {
  int Status = 0;
  Json Body;
};

// `copies` runs of `call` on threads of their own, released at once: what a
// client that races one request against itself gets back, in thread order.
template <class Call>
std::vector<Reply> InParallel(int copies, const Call& call) {
  std::vector<Reply> replies(copies);
  std::latch start(copies);
  std::vector<std::thread> threads;
  for (int i = 0; i < copies; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      replies[i] = call();
    });
  for (auto& t : threads) t.join();
  return replies;
}

class ServerFixture : public ::testing::Test {
 protected:
  // Tests move the server's clock with this (milliseconds added to the real clock).
  std::shared_ptr<std::atomic<int64_t>> clockOffsetMs = std::make_shared<std::atomic<int64_t>>(0);

  Server::ServerSettings Settings() {
    Server::ServerSettings s;
    s.DatabasePath = (dir.Path() / "backend.sqlite").string();
    s.WorkerThreads = 4;
    auto offset = clockOffsetMs;
    s.NowMs = [offset] {
      using namespace std::chrono;
      return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + offset->load();
    };
    return s;
  }

  void StartServer(std::vector<std::unique_ptr<Server::ServerModule>> extra = {}) {
    ASSERT_TRUE(server.Start(Settings(), std::move(extra)));
  }

  Reply Post(const std::string& path, const std::string& body, const std::string& ticket = {}) {
    Engine::Net::HttpRequest request;
    request.Url = server.BaseUrl() + path;
    request.Body = body;
    request.TimeoutSeconds = 5;
    if (!ticket.empty()) request.Headers.emplace_back("X-Authorization", ticket);
    auto result = Engine::Net::HttpClient::SendBlocking(request);
    Reply reply;
    reply.Status = result.Status;
    reply.Body = Json::parse(result.Body, nullptr, false);
    return reply;
  }

  Reply Client(const std::string& name, const Json& body, const std::string& ticket = {}) {
    return Post("/Client/" + name, body.dump(), ticket);
  }

  // A function-host call: escaped body in, the envelope (decoded twice) out.
  Reply Function(const std::string& name, const Json& args) {
    Reply raw = Post("/api/" + name, Backend::PercentEscapeBody(args.dump()));
    Reply reply{raw.Status, Json()};
    if (raw.Body.is_string()) reply.Body = Json::parse(raw.Body.get<std::string>(), nullptr, false);
    return reply;
  }

  // The first column of the first row of `sql`, read in a transaction of its own; -1 when there is none.
  int64_t Count(const std::string& sql) {
    int64_t n = -1;
    EXPECT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto st = db.Prepare(sql);
      if (st.Step()) n = st.Int(0);
      return true;
    }));
    return n;
  }

  // Logs a new device in; returns (player id, ticket).
  std::pair<std::string, std::string> LoginDevice(const std::string& deviceId) {
    Reply r = Client("LoginWithAndroidDeviceID", Json{{"AndroidDeviceId", deviceId}, {"CreateAccount", true}});
    EXPECT_EQ(r.Status, 200) << r.Body.dump();
    return {r.Body["data"].value("PlayerId", ""), r.Body["data"].value("SessionTicket", "")};
  }

  TestSupport::TempDir dir;
  Server::LocalServer server;
};

}  // namespace ServerTests
