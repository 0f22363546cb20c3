// A backend that answers every login with an error: the seventh failed reply
// ends in the "Connection Error" pop-up, and nothing is tried after it.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "tests/e2e/game_harness.h"

namespace {

using Vidhouse::GameApp;

// Answers each POST under /Client/ with a 400 error and counts it, so the game gets replies but no
// session. The server listens on its own thread while the test steps the game's frames, and the
// test reads the counter once the pop-up's cause appears and again later.
class RefusingBackend {
 public:
  RefusingBackend() {
    server_.Post(R"(/Client/.*)", [this](const httplib::Request&, httplib::Response& res) {
      ++logins_;
      res.status = 400;
      res.set_content(
          R"({"code":400,"status":"BadRequest","error":"InvalidParams","errorCode":1000,"errorMessage":"refused"})",
          "application/json");
    });
    server_.Get(R"(/.*)", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // The port is bound before the thread starts, so Url() is valid as soon as the constructor
    // returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~RefusingBackend() {
    // Stopping comes first because the thread sits in listen_after_bind until then, and join would
    // wait forever.
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Logins() const { return logins_.load(); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Atomic because the request handlers raise it on the server's threads while the test reads it.
  std::atomic<int> logins_{0};
};

TEST(LoginFailureTest, SevenFailedRepliesEndInTheConnectionErrorPopUp) {
  TestSupport::TempDir data;
  // Declared before the session, so it still answers while the session is being destroyed.
  RefusingBackend backend;
  Vidhouse::GameOptions options;
  options.BackendUrl = backend.Url();
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(session.StepUntil(
      [] {
        const auto& causes = GameApp::PopUpCauses();
        return std::find(causes.begin(), causes.end(), "login-fail") != causes.end();
      },
      20000));
  const int attempts = backend.Logins();
  EXPECT_EQ(attempts, 7);
  // 60 * 60 is 3600 frames, a minute at 60 frames per second.
  session.Frames(60 * 60);  // a minute later: no eighth attempt
  EXPECT_EQ(backend.Logins(), attempts);
  EXPECT_FALSE(GameApp::ReachedMainWorld());
}

}  // namespace
