// The queue: one call at a time, each waiting for a running save (at most 15 s), with its timing.
#include "backend/call_layer/backend_wrappers.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "backend/call_layer/call_layer_hooks.h"
#include "backend/call_layer/call_layer_text.h"
#include "backend/call_layer/function_host_reply.h"
#include "backend/call_layer/guid.h"
#include "backend/call_layer/percent_escape.h"
#include "backend/call_layer/queued_call.h"
#include "backend/login/backend_login.h"
#include "engine/core/clock.h"
#include "engine/core/device.h"
#include "engine/net/http_client.h"
#include "toolkit/collection_extensions.h"
#include "toolkit/orr_time.h"

namespace Backend {

using namespace CallLayerText;

void BackendWrappers::StartQueued(std::shared_ptr<Call> call) {
  if (call->EnqueuedBeforeStart) ExecutionQueue.push_back(call->Id);
  StartRoutine(RunCall(std::move(call)));
}

Engine::Routine BackendWrappers::RunCall(std::shared_ptr<Call> call) {
  if (!call->ForceCall) {
    if (!call->EnqueuedBeforeStart) ExecutionQueue.push_back(call->Id);
    while (ExecutionQueue.empty() || ExecutionQueue.front() != call->Id) co_await Engine::Wait::NextFrame();
  }
  if (Hooks().IsSaving()) BeginTimeout();
  while (Hooks().IsSaving() && !TimedOut) co_await Engine::Wait::NextFrame();
  StartedTimeout = false;
  Timings[call->Id] = ExecutionTimings{call->TimingName, LocalNow(), 0, 0};
  if (call->OnStart) call->OnStart();
  call->Send(call);
}

void BackendWrappers::BeginTimeout() {
  if (StartedTimeout) return;
  StartedTimeout = true;
  TimedOut = false;
  StartRoutine(SaveTimeout());
}

Engine::Routine BackendWrappers::SaveTimeout() {
  co_await Engine::Wait::Seconds(SaveWaitSeconds);
  // Not cancelled: an older timer may end a later wait early (never later than 15 s).
  if (StartedTimeout) {
    StartedTimeout = false;
    TimedOut = true;
  }
}

void BackendWrappers::MarkResponse(const Call& call) { Timings[call.Id].ResponseTime = LocalNow(); }

void BackendWrappers::FinishCall(const Call& call) {
  Timings[call.Id].EndTime = LocalNow();
  LogTiming(call.Id);
  if (call.ForceCall) return;
  if (!ExecutionQueue.empty() && ExecutionQueue.front() == call.Id) ExecutionQueue.pop_front();
}

void BackendWrappers::LogTiming(const std::string& guid) {
  auto it = Timings.find(guid);
  if (it == Timings.end()) return;
  const ExecutionTimings& t = it->second;
  // One line per call, for whoever debugs the backend; the start-up report is the one players' logs keep.
  Engine::Log::Debug(fmt::format("Timing report of {}: started {}, response {}, callback {}, total {}", t.FunctionName,
                                 DateTimeText(t.StartTime), Duration(t.ResponseTime - t.StartTime),
                                 Duration(t.EndTime - t.ResponseTime), Duration(t.EndTime - t.StartTime)));
}

void BackendWrappers::OnDestroy() {
  // Replies still in flight find no layer and are dropped; the new scene's layer starts empty.
  Singleton<BackendWrappers>::OnDestroy();
}

}  // namespace Backend
