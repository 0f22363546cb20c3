/*
 * Starts an in-process backend on loopback and gives it a module whose functions and routes echo,
 * refuse, throw, stall or fail on demand, so that the call layer is tested over real requests. The
 * handlers run on server threads and share one ServerLog with the test thread through its mutex,
 * atomics and condition variable. Setup points the client at the server only once it has started,
 * and installs the hooks before the wrapper component is added. Teardown lets stalled handlers go
 * first and stops the server last.
 */
#include "tests/backend/call_layer_fixture.h"

#include <chrono>

#include "backend/login/backend_login.h"
#include "engine/core/scene.h"

namespace BackendTests {
namespace {

class CallTestModule final : public Server::ServerModule {
 public:
  explicit CallTestModule(std::shared_ptr<ServerLog> log) : log_(std::move(log)) {}
  std::string_view Name() const override { return "calltest"; }

  void Register(Server::ModuleRegistry& registry) override {
    // The handlers capture this copy of the shared pointer, not the module, so each of them keeps
    // the log alive by itself.
    auto log = log_;
    registry.AddFunction(
        "Echo",
        [log](Server::RequestContext& ctx, const Json& args) {
          {
            std::lock_guard lock(log->Mutex);
            log->Tags.push_back(args.value("Tag", ""));
            log->Args.push_back(args);
          }
          // Counted after the tag and arguments are stored, so whoever sees the new count also
          // finds the record.
          ++log->Received;
          return Server::FunctionResult::Ok(Json{{"Args", args}, {"Player", ctx.PlayerId}});
        },
        Server::Access::Anonymous);
    registry.AddFunction(
        "Refuse",
        [](Server::RequestContext&, const Json& args) {
          // Only the Tag "reload" sets the reload flag; with any other Tag, or none, it is a plain
          // refusal.
          return Server::FunctionResult::Error(args.value("Text", "refused"), args.value("Tag", "") == "reload");
        },
        Server::Access::Anonymous);
    registry.AddFunction(
        "Throw", [](Server::RequestContext&, const Json&) -> Server::FunctionResult { throw std::runtime_error("x"); },
        Server::Access::Anonymous);
    // Answers the grant written into the request's Text.
    registry.AddFunction(
        "Grant",
        [log](Server::RequestContext&, const Json& args) {
          ++log->Received;
          // With exceptions turned off, bad text such as "{" gives a discarded value, which is
          // answered as null. A missing Text parses as "null" and ends the same way.
          Json grant = Json::parse(args.value("Text", "null"), nullptr, false);
          return Server::FunctionResult::Ok(grant.is_discarded() ? Json() : grant);
        },
        Server::Access::Anonymous);
    // A function host that answers the envelope as plain JSON, not as a JSON string.
    registry.AddRoute("POST", "/raw/", [](Server::RouteContext&, const Server::HttpRequest&, Server::HttpResponse& res) {
      res.ContentType = "application/json";
      res.Body = R"({"Success":true,"ErrorString":"","ShouldClientReload":false,"Payload":{}})";
    });
    // Never answers in time (bounded, so the server can stop).
    registry.AddRoute("POST", "/hang/", [log](Server::RouteContext&, const Server::HttpRequest&, Server::HttpResponse& res) {
      ++log->HangReceived;
      std::unique_lock lock(log->Mutex);
      // The wait gives up the mutex while it sleeps, so other handlers can still log. The
      // predicate also covers a release that came before the wait. Released or timed out, the
      // answer is 503.
      log->Released.wait_for(lock, std::chrono::seconds(3), [&] { return log->Release; });
      res.Status = 503;
      res.Body = "{}";
    });
    // Fails logins (500) until FailuresBeforeSuccess failures have been answered, then succeeds.
    registry.AddRoute("POST", "/fail/", [log](Server::RouteContext&, const Server::HttpRequest&, Server::HttpResponse& res) {
      // Each request takes its own number from the atomic. With FailuresBeforeSuccess at 2,
      // requests 1 and 2 get the 500 and request 3 the login reply.
      const int n = ++log->FailReceived;
      res.ContentType = "application/json";
      if (n > log->FailuresBeforeSuccess) {
        res.Body = Json{{"code", 200},
                        {"status", "OK"},
                        {"data",
                         {{"PlayerId", "FAKEPLAYER"},
                          {"SessionTicket", "FAKEPLAYER-ticket"},
                          {"NewlyCreated", false},
                          {"InfoResultPayload", Json::object()}}}}
                       .dump();
        return;
      }
      res.Status = 500;
      res.Body = R"({"code":500,"status":"InternalServerError","error":"InternalError","errorCode":1009,"errorMessage":"down"})";
    });
  }

 private:
  std::shared_ptr<ServerLog> log_;
};

}  // namespace

std::unique_ptr<Server::ServerModule> MakeCallTestModule(std::shared_ptr<ServerLog> log) {
  return std::make_unique<CallTestModule>(std::move(log));
}

void CallLayerTest::SetUp() {
  EngineTest::SetUp();
  Server::ServerSettings settings;
  settings.DatabasePath = (dir.Path() / "backend.sqlite").string();
  settings.WorkerThreads = 4;
  // Read once here, so a test that needs its own clock must set serverNowMs before this setup
  // runs.
  settings.NowMs = serverNowMs;
  std::vector<std::unique_ptr<Server::ServerModule>> extra;
  extra.push_back(MakeCallTestModule(serverLog));
  ASSERT_TRUE(server.Start(settings, std::move(extra)));
  Backend::BackendClient::SetBaseUrl(server.BaseUrl());
  Backend::BackendClient::SetTitleId("VIDHOUSE");
  Backend::BackendClient::SetTimeoutSeconds(5);
  Backend::BackendClient::ClearSession();
  Backend::InstallHooks(hooks);
  auto* main = Engine::SceneObject::Create("Main");
  layer = main->AddComponent<Backend::BackendWrappers>();
  Frames(1);
}

void CallLayerTest::TearDown() {
  // A handler still waiting in /hang/ returns now instead of sitting out its 3 s while the server
  // is being stopped.
  serverLog->ReleaseHung();
  Backend::InstallHooks(nullptr);
  EngineTest::TearDown();
  server.Stop();
}

// The condition is tested before each frame and once after the last, so it may be called up to
// maxFrames + 1 times. If it already holds, no frame runs.
bool CallLayerTest::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Frames(1);
  }
  return done();
}

// Returns an empty string when the login fails or brings no answer within the default 50 frames;
// no error callback is passed, so the empty id is the only sign.
std::string CallLayerTest::LoginCustom(const std::string& id) {
  std::string player;
  Backend::BackendClient::LoginWithCustomID(
      id, true, {}, [&](const Backend::LoginResult& r) { player = r.PlayerId; }, nullptr);
  RunUntil([&] { return !player.empty(); });
  return player;
}

}  // namespace BackendTests
