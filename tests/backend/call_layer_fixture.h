#pragma once
// The call layer against a real local backend on loopback: a test module adds
// functions and routes that answer in the ways the layer must handle, and the
// hooks record what the layer shows.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/backend_client.h"
#include "backend/call_layer/backend_wrappers.h"
#include "backend/call_layer/call_layer_hooks.h"
#include "engine/core/scene_object.h"
#include "server/local_server.h"
#include "tests/support/test_support.h"

namespace BackendTests {

using Json = nlohmann::json;

// What the test server saw; written on server threads.
struct ServerLog {
  std::mutex Mutex;
  std::vector<std::string> Tags;   // "Tag" of each Echo call, in arrival order
  std::vector<Json> Args;          // the argument records as received
  std::atomic<int> Received{0};    // Echo and Grant calls
  std::atomic<int> HangReceived{0};
  std::atomic<int> FailReceived{0};
  std::atomic<int> FailuresBeforeSuccess{1 << 30};
  // Hanging routes wait for this (bounded).
  std::condition_variable Released;
  bool Release = false;

  std::vector<std::string> TagsSeen() {
    std::lock_guard lock(Mutex);
    return Tags;
  }
  Json LastArgs() {
    std::lock_guard lock(Mutex);
    return Args.empty() ? Json() : Args.back();
  }
  void ReleaseHung() {
    {
      std::lock_guard lock(Mutex);
      Release = true;
    }
    Released.notify_all();
  }
};

struct PopUp {
  std::string Kind;  // "server-issue", "common", "report"
  bool ShouldReload = false;
  std::string AnalyticId;
  std::string Info;
  std::string Title;
  std::string Text;
  std::string Button;
  std::function<void()> OnButton;
};

class RecordingHooks : public Backend::CallLayerHooks {
 public:
  std::vector<PopUp> PopUps;
  int Reloads = 0;
  int Quits = 0;
  bool Saving = false;
  Backend::ActiveWorldInfo World;
  Backend::CallLayerSettings Values;
  std::string WorldCurrency = "World1_Soft";
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> Events;
  std::vector<std::pair<std::string, std::function<bool()>>> Blockers;
  bool HasCatalogItem = true;
  bool CatalogHasItem(const std::string&) const override { return HasCatalogItem; }

  RecordingHooks() { Values.Exists = true; }

  void ShowServerIssuePopUp(bool shouldReload, const std::string& analyticId, const std::string& info) override {
    PopUps.push_back({"server-issue", shouldReload, analyticId, info, {}, {}, {}, {}});
  }
  void ShowPopUp(const std::string& title, const std::string& text, const std::string& button,
                 const std::string& analyticId, std::function<void()> onButton) override {
    PopUps.push_back({"common", false, analyticId, {}, title, text, button, std::move(onButton)});
  }
  void ShowPopUpWithReport(const std::string& title, const std::string& text, const std::string& button,
                           const std::string& analyticId, std::function<void()> onButton) override {
    PopUps.push_back({"report", false, analyticId, {}, title, text, button, std::move(onButton)});
  }
  void ReloadGame() override { ++Reloads; }
  void QuitApplication() override { ++Quits; }
  bool IsSaving() const override { return Saving; }
  Backend::ActiveWorldInfo ActiveWorld() const override { return World; }
  Backend::CallLayerSettings Settings() const override { return Values; }
  void SendAnalyticsEvent(const std::string& name, const std::map<std::string, std::string>& params) override {
    Events.emplace_back(name, params);
  }
  std::string ActiveWorldCurrency() const override { return WorldCurrency; }
  void RegisterLoadingBlocker(const std::string& text, std::function<bool()> ready) override {
    Blockers.emplace_back(text, std::move(ready));
  }
};

// Functions and routes of the test server.
std::unique_ptr<Server::ServerModule> MakeCallTestModule(std::shared_ptr<ServerLog> log);

class CallLayerTest : public TestSupport::EngineTest {
 public:
  // Point the function host somewhere else (a route of the test server, a closed port).
  void UseFunctionHost(const std::string& url) { hooks->Values.AzureURL = url; }
  std::string ServerUrl() const { return server.BaseUrl(); }

 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs frames until `done` holds, at most `maxFrames`; true when it held.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 50);

  // Signs a new player in through the client (for the script transports).
  std::string LoginCustom(const std::string& id);

  // When set, the test server's clock (Unix milliseconds).
  std::function<int64_t()> serverNowMs;
  std::shared_ptr<ServerLog> serverLog = std::make_shared<ServerLog>();
  std::shared_ptr<RecordingHooks> hooks = std::make_shared<RecordingHooks>();
  Server::LocalServer server;
  Backend::BackendWrappers* layer = nullptr;
  TestSupport::LogCapture log;
  TestSupport::TempDir dir;
};

// A request record of the tests: extends the default parameters.
struct EchoRequest : Backend::DefaultParameters {
  std::string Tag;
  std::string Text;
  VH_FIELDS_EXTENDS(EchoRequest, Backend::DefaultParameters, Tag, Text)
};

struct EchoReply {
  Json Args;
  VH_FIELDS(EchoReply, Args)
};

inline Backend::ServerScriptRequest<EchoRequest> Echo(const std::string& tag, const std::string& text = {}) {
  Backend::ServerScriptRequest<EchoRequest> request;
  request.FunctionName = "Echo";
  request.FunctionParameter.Tag = tag;
  request.FunctionParameter.Text = text;
  return request;
}

}  // namespace BackendTests
