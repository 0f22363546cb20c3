// The debug console on loopback and its scene-object listing.
#include <cstdlib>
#include <future>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/net/http_client.h"
#include "services/debug_console/scene_object_routes.h"
#include "tests/support/test_support.h"

namespace {

using Orrindale::Dev::DebugConsole;

// Routes are cleared both before registering and after stopping, so a test sees just the
// scene-object routes and leaves none to the next one.
class DebugConsoleTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    DebugConsole::ClearRoutes();
    Orrindale::Dev::SceneObjectRoutes::Register();
    ASSERT_TRUE(DebugConsole::Start());
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: the console stops listening before its routes
    // go.
    DebugConsole::Stop();
    DebugConsole::ClearRoutes();
    EngineTest::TearDown();
  }
  // The request waits for the main thread, which this loop plays.
  Engine::Net::HttpResult Get(const std::string& path) {
    // Sent from a second thread because SendBlocking holds its caller until the answer arrives,
    // and this thread has to keep draining the main-thread queue for that answer to be made.
    auto answer = std::async(std::launch::async, [path] {
      Engine::Net::HttpRequest request;
      request.Method = "GET";
      request.Url = "http://127.0.0.1:" + std::to_string(DebugConsole::Port()) + path;
      // The loop below ends when SendBlocking returns, so this timeout keeps an unanswered request
      // from spinning it forever.
      request.TimeoutSeconds = 5;
      return Engine::Net::HttpClient::SendBlocking(request);
    });
    while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) Engine::MainThread::Drain();
    return answer.get();
  }
};

TEST_F(DebugConsoleTest, TheListNamesEveryObjectInOrderAsJsonTexts) {
  EXPECT_EQ(Get("/object/list.json").Body, "[]");
  auto* root = Engine::SceneObject::Create("Game");
  Engine::SceneObject::Create("quo\"te", root);
  Engine::SceneObject::Create("back\\slash\nline", root);
  Engine::SceneObject::Create("Other");
  const auto result = Get("/object/list.json");
  EXPECT_EQ(result.Status, 200);
  // Compares raw text, so the comma and space between names count too, and the line break must
  // appear as a backslash and an n.
  EXPECT_EQ(result.Body, R"(["Game", "quo\"te", "back\\slash\nline", "Other"])");
  // The false turns parse exceptions off; bad JSON then gives a discarded value that fails the
  // is_array check.
  const auto parsed = nlohmann::json::parse(result.Body, nullptr, false);
  ASSERT_TRUE(parsed.is_array());
  EXPECT_EQ(parsed[1], "quo\"te");
}

TEST_F(DebugConsoleTest, UnknownRoutesAreNotFoundAndOnlyTheWholePathMatches) {
  // One character longer than the real path, so matching by prefix would wrongly answer 200.
  EXPECT_EQ(Get("/object/list.jsonx").Status, 404);
  EXPECT_EQ(Get("/nothing").Status, 404);
}

}  // namespace

namespace {

TEST(DebugConsoleExit, AGameThatQuitsWithTheConsoleListeningExitsCleanly) {
  // This style runs the binary again for the child process, which suits code that starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit destroys statics while the console still listens, and a crash there would end with
  // something other than code 0. Code 3 tells a failed start apart.
  EXPECT_EXIT(
      {
        if (!Orrindale::Dev::DebugConsole::Start()) std::exit(3);
        std::exit(0);  // no Stop: the way a quitting game leaves it
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
