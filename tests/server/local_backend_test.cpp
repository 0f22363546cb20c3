// The game's default: the local backend started inside the game process.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/call_layer/percent_escape.h"
#include "engine/net/http_client.h"
#include "server/local_backend.h"
#include "tests/support/test_support.h"

namespace {

// The test starts the backend, sends it one real request and stops it, using the returned address
// throughout.
TEST(LocalBackendTest, StartsOnAFreeLoopbackPortWithItsDatabaseInTheDataFolder) {
  TestSupport::LogCapture log;
  TestSupport::TempDir dir;
  const std::string url = Server::LocalBackend::StartInProcess(dir.Path() / "data");
  ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
  // Port 0 only asks the system for a free port, so the address must carry the port really bound.
  EXPECT_NE(url, "http://127.0.0.1:0");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / "backend.sqlite"));
  EXPECT_EQ(Server::LocalBackend::StartInProcess(dir.Path() / "data"), url);  // one per process

  Engine::Net::HttpRequest request;
  request.Url = url + "/api/GetServerTime";
  request.Body = Backend::PercentEscapeBody("{}");
  auto reply = Engine::Net::HttpClient::SendBlocking(request);
  ASSERT_EQ(reply.Status, 200);
  // The reply is a JSON string whose text is itself JSON, hence two parses.
  auto envelope = nlohmann::json::parse(nlohmann::json::parse(reply.Body).get<std::string>());
  EXPECT_TRUE(envelope["Success"]);
  // 1.7e9 seconds falls in November 2023, so a clock counting from process start would fail.
  EXPECT_GT(envelope["Payload"]["Time"].get<double>(), 1.7e9);

  Server::LocalBackend::StopInProcess();
  // The request that worked before must now fail to connect.
  EXPECT_TRUE(Engine::Net::HttpClient::SendBlocking(request).NetworkError);
}

}  // namespace
