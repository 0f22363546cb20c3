/*
 * Keeps a running estimate of the server's time. Refresh fetches a fresh value, Update advances it
 * by the frame time, and TryGetServerTime falls back to the device clock until an answer has
 * arrived. ServerSecondsReady gates all of this, and the toolkit reads the same state through
 * clock_ between Awake and OnDestroy.
 */
#include "backend/server_time/server_time.h"

#include <fmt/format.h>

#include "backend/call_layer/backend_wrappers.h"
#include "backend/call_layer/call_layer_hooks.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"

namespace Backend {

void ServerTime::Awake() {
  Singleton<ServerTime>::Awake();
  clock_.Owner = this;
  Scripts::Orrindale::ServerClockSource::Register(&clock_);
  EnableUpdate();
}

void ServerTime::OnDestroy() {
  Scripts::Orrindale::ServerClockSource::Unregister(&clock_);
  clock_.Owner = nullptr;
  Singleton<ServerTime>::OnDestroy();
}

void ServerTime::Initialize() {
  // The blocker is polled later, so it holds a handle instead of `this`; once the object is gone
  // it reports not ready.
  Engine::Handle<ServerTime> self(this);
  Hooks().RegisterLoadingBlocker("Loading Server Time...", [self] {
    ServerTime* time = self.Get();
    return time && time->ServerSecondsReady;
  });
  Refresh();
}

void ServerTime::Refresh() {
  // Cleared before asking, so the old estimate stops advancing and is not handed out while the
  // request is pending.
  ServerSecondsReady = false;
  BackendWrappers* layer = BackendWrappers::Instance();
  if (!layer) {
    Engine::Log::Error("ServerTime: no call layer to ask the server time");
    return;
  }
  Engine::Handle<ServerTime> self(this);
  ServerScriptRequest<DefaultParameters> request;
  request.FunctionName = "GetServerTime";
  layer->ExecuteAzureFunction<GetTimeResponse>(std::move(request), [self](const GetTimeResponse& response) {
    ServerTime* time = self.Get();
    if (!time) return;
    Engine::Log::Debug(fmt::format("Server Time: {}", response.Time));
    time->EstimatedServerSeconds = response.Time;
    time->ServerSecondsReady = true;
  });
}

std::pair<double, bool> ServerTime::TryGetServerTime() const {
  if (ServerSecondsReady) return {EstimatedServerSeconds, true};
  return {Engine::Clock::UtcNow(), false};
}

void ServerTime::Update(float dt) {
  if (ServerSecondsReady) EstimatedServerSeconds += dt;
}

}  // namespace Backend
