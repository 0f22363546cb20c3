// Calls of the function host and how their replies end.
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

void BackendWrappers::StartAzure(const std::string& name, bool forceCall, std::function<std::string()> buildBody,
                                 PayloadFn onPayload, RefusalFn onRefused) {
  auto call = std::make_shared<Call>();
  call->Id = NewGuid();
  call->TimingName = name + "_Azure";
  call->ForceCall = forceCall;
  Engine::Handle<BackendWrappers> self(this);
  call->Send = [self, name, buildBody = std::move(buildBody), onPayload = std::move(onPayload),
                onRefused = std::move(onRefused)](std::shared_ptr<Call> c) {
    std::string base = Hooks().Settings().AzureURL;
    if (base.empty()) base = BackendClient::BaseUrl() + "/api";
    Engine::Net::HttpRequest request;
    request.Url = base + "/" + name;
    request.Body = PercentEscapeBody(buildBody());
    request.ContentType = "application/json";
    request.Headers = {{"Accept", "application/json"}};
    request.TimeoutSeconds = BackendClient::TimeoutSeconds();
    Engine::Net::HttpClient::Send(std::move(request), [self, c, onPayload, onRefused](Engine::Net::HttpResult reply) {
      if (BackendWrappers* layer = self.Get()) layer->HandleAzureReply(*c, reply, onPayload, onRefused);
    });
  };
  StartQueued(std::move(call));
}

void BackendWrappers::HandleAzureReply(const Call& call, const Engine::Net::HttpResult& reply,
                                       const PayloadFn& onPayload, const RefusalFn& onRefused) {
  MarkResponse(call);
  const std::string name = call.TimingName.substr(0, call.TimingName.size() - 6);  // without "_Azure"
  auto& hooks = Hooks();
  if (reply.NetworkError) {
    Engine::Log::Error("Failed to execute azure function: " + name + ", network error: " + reply.Error);
    hooks.ShowServerIssuePopUp(true, "playfab-error-" + name, name + " - " + reply.Error);
    return;
  }
  if (reply.IsHttpError()) {
    std::string error = fmt::format("HTTP/1.1 {} {}", reply.Status, ReasonPhrase(reply.Status));
    if (auto envelope = DecodeEnvelope(reply.Body); envelope && !TextOf(*envelope, "ErrorString").empty()) {
      error += " (" + TextOf(*envelope, "ErrorString") + ")";
    }
    Engine::Log::Error(fmt::format("Azure returned with a HTTP error: {0}, code: {1}, error: {2}", name, reply.Status, error));
    hooks.ShowServerIssuePopUp(true, "playfab-error-" + name, name + " - " + error);
    return;
  }
  auto envelope = DecodeEnvelope(reply.Body);
  if (!envelope || !IsEnvelope(*envelope)) {
    // Not the promised JSON string holding an envelope: a server fault, handled like an HTTP error.
    Engine::Log::Error("Azure returned a reply that is not a response envelope: " + name);
    hooks.ShowServerIssuePopUp(true, "playfab-error-" + name, name + " - unreadable reply");
    return;
  }
  if (!BoolOf(*envelope, "Success")) {
    const std::string errorString = TextOf(*envelope, "ErrorString");
    Engine::Log::Error("Azure returned with a processing error: " + errorString);
    if (onRefused) {
      // The server refused and did nothing: the queue moves on, the caller tells the player.
      CloudScriptResponse refusal;
      refusal.ErrorString = errorString;
      refusal.ShouldClientReload = BoolOf(*envelope, "ShouldClientReload");
      FinishCall(call);
      onRefused(refusal);
      return;
    }
    const bool reload = BoolOf(*envelope, "ShouldClientReload");
    hooks.ShowServerIssuePopUp(reload, "playfab-error-" + name, name + " - " + errorString);
    // A refusal that asks for a reload keeps the head until the restart. One
    // that asks for none did nothing on the server and nothing waits on it:
    // the call ends unanswered and the queue moves on.
    if (!reload) FinishCall(call);
    return;
  }
  if (!onPayload(PayloadOf(*envelope))) return;
  FinishCall(call);
}

}  // namespace Backend
