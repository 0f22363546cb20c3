// Server scripts (untyped, typed and entity) and how their replies end.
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
#include "backend/backend_client.h"
#include "engine/core/clock.h"
#include "engine/core/device.h"
#include "engine/net/http_client.h"
#include "toolkit/collection_extensions.h"
#include "toolkit/orr_time.h"

namespace Backend {

using namespace CallLayerText;

// Builds the Call record and queues it; nothing is sent here. The script's name is stored as the
// timing name, and HandleScriptReply reads it back from there for its log lines and pop-ups.
void BackendWrappers::StartScript(const std::string& name, ScriptKind kind, std::string parametersText,
                                  std::function<std::string()> buildBody, std::optional<int> revision,
                                  std::optional<bool> playStream, PayloadFn onPayload, RefusalFn onRefused) {
  auto call = std::make_shared<Call>();
  call->Id = NewGuid();
  call->TimingName = name;
  // Of the three kinds, only untyped scripts report their start. The event carries the call's id
  // as "guid" and HandleScriptReply sends the same id with the result, which lets the two events
  // be paired.
  if (kind == ScriptKind::Untyped) {
    call->OnStart = [name, parametersText = std::move(parametersText), id = call->Id] {
      Hooks().SendAnalyticsEvent("cloudscript_executed", {{"function", name}, {"parameters", parametersText}, {"guid", id}});
    };
  }
  // The reply closures hold a handle instead of this, because a reply can arrive late; when Get()
  // gives null the reply is dropped without touching the layer.
  Engine::Handle<BackendWrappers> self(this);
  call->Send = [self, name, kind, buildBody = std::move(buildBody), revision, playStream,
                onPayload = std::move(onPayload), onRefused = std::move(onRefused)](std::shared_ptr<Call> c) {
    // The body is built at send time, so the arguments reflect the state at that moment and not at
    // queuing. Exceptions are off: text that is not JSON gives a discarded value instead of a
    // throw.
    Json args = Json::parse(buildBody(), nullptr, false);
    auto ok = [self, c, kind, onPayload, onRefused](const ExecuteScriptResult& result) {
      if (BackendWrappers* layer = self.Get()) layer->HandleScriptReply(*c, kind, result, onPayload, onRefused);
    };
    // A failed request marks the response and reports the error, but runs neither FinishCall nor
    // one of the caller's callbacks.
    auto fail = [self, c, name](const BackendError& error) {
      BackendWrappers* layer = self.Get();
      if (!layer) return;
      layer->MarkResponse(*c);
      layer->HandleError(error, name);
    };
    // The entity key is read from the session when the call is sent. The revision is passed only
    // on the other branch.
    if (kind == ScriptKind::Entity) {
      BackendClient::ExecuteEntityFunction(BackendClient::CurrentSession().Entity, name, std::move(args),
                                           playStream, ok, fail);
    } else {
      BackendClient::ExecuteCloudScript(name, std::move(args), revision, playStream, ok, fail);
    }
  };
  StartQueued(std::move(call));
}

// Sorts a reply into no envelope, refused or accepted. FinishCall runs after a payload that
// onPayload accepts and after a typed or entity refusal that does not reload the game; the other
// paths return without it.
void BackendWrappers::HandleScriptReply(const Call& call, ScriptKind kind, const ExecuteScriptResult& result,
                                        const PayloadFn& onPayload, const RefusalFn& onRefused) {
  MarkResponse(call);
  const std::string& name = call.TimingName;
  auto& hooks = Hooks();
  const Json& functionResult = result.FunctionResult;
  const bool envelope = IsEnvelope(functionResult);
  const std::string scriptMessage = result.Error ? result.Error->Message : std::string();

  if (kind == ScriptKind::Untyped) {
    // The event is sent before the outcome is handled, so failed replies are reported too. A
    // refusal with ErrorString "Full" is reported as "Full", a reply without an envelope as
    // "null".
    const std::string response =
        !envelope ? "null" : (BoolOf(functionResult, "Success") ? "Success" : TextOf(functionResult, "ErrorString"));
    hooks.SendAnalyticsEvent("cloudscript_result", {{"function", name}, {"guid", call.Id}, {"response", response}});
    if (!envelope) {
      Engine::Log::Error("Cloud Script Function(" + name + ") did not return a result.\n" + scriptMessage + "\n" +
                         (result.Error ? result.Error->Error : std::string()));
      hooks.ShowServerIssuePopUp(true, "null-cloudscript-" + name, name + " null result");
      return;
    }
    // An untyped refusal ends in the pop-up: onRefused is not called and the reload flag is not
    // read.
    if (!BoolOf(functionResult, "Success")) {
      const std::string errorString = TextOf(functionResult, "ErrorString");
      Engine::Log::Error("Cloud Script Function(" + name + ") returned with failed result: " + errorString);
      hooks.ShowServerIssuePopUp(true, "cloudscript-nosuccess-" + name, name + " - " + errorString);
      return;
    }
    // Untyped scripts hand over a null Json in place of a payload. When onPayload returns false
    // the call is not finished here.
    if (!onPayload(Json())) return;
    FinishCall(call);
    return;
  }

  if (!envelope) {
    std::string logs;
    for (const auto& line : result.LogMessages) logs += line + "\n";
    Engine::Log::Error("Something went wrong in cloudscript function: " + name + ". <b>Error:</b> " +
                       (result.Error ? result.Error->StackTrace : std::string()) + "\n" + scriptMessage +
                       ".\n <b>Logs:</b> " + logs + " \n");
    const std::string info = kind == ScriptKind::Entity ? name + " " + scriptMessage : name + " - " + scriptMessage;
    hooks.ShowServerIssuePopUp(true, "playfab-error-" + name, info);
    return;
  }
  if (!BoolOf(functionResult, "Success")) {
    CloudScriptResponse refusal;
    refusal.ErrorString = TextOf(functionResult, "ErrorString");
    refusal.ShouldClientReload = BoolOf(functionResult, "ShouldClientReload");
    Engine::Log::Error("Cloud Script Function(" + name + ") returned with failed result: " + refusal.ErrorString);
    // With a handler present, ShouldClientReload is not acted on here; it travels in the refusal.
    // FinishCall precedes the handler, so the handler runs with this call already finished.
    if (onRefused) {
      // The server refused and did nothing: the queue moves on, the caller tells the player.
      FinishCall(call);
      onRefused(refusal);
      return;
    }
    if (refusal.ShouldClientReload) {
      hooks.ReloadGame();
      return;
    }
    // Nothing was done on the server, so nothing waits on this call: say so and move the queue on.
    hooks.ShowServerIssuePopUp(false, "cloudscript-nosuccess-" + name, name + " - " + refusal.ErrorString);
    FinishCall(call);
    return;
  }
  if (!onPayload(PayloadOf(functionResult))) return;
  FinishCall(call);
}

// For scripts the context is the function name. The full report goes to the log, while the pop-up
// shows just the message under an id made of endpoint and context.
void BackendWrappers::HandleError(const BackendError& error, const std::string& context) {
  Engine::Log::Error("Backend request failed (" + context + "): " + error.GenerateErrorReport());
  Hooks().ShowServerIssuePopUp(true, "playfab-error-" + error.ApiEndpoint + "-" + context,
                               context + " - " + error.ErrorMessage);
}

}  // namespace Backend
