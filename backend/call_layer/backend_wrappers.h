#pragma once
// BackendWrappers: the one gateway for server functions. Every call gets a
// fresh identifier and waits in one first-in first-out queue, so calls run
// one at a time in the order the game made them, never while a save is being
// written (a shared 15 s timer lets a call pass a save that does not finish).
// A call leaves the queue once its callback has run, or once the server has
// refused it without asking for a reload (nothing done there, nothing
// granted here); any other failure keeps the head until the game reloads.
// Nothing is retried.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "backend/backend_client.h"
#include "backend/call_layer/cloud_script_response.h"
#include "backend/call_layer/default_parameters.h"
#include "backend/call_layer/grant_items_response.h"
#include "backend/call_layer/server_script_request.h"
#include "backend/wire/items_wire.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "engine/fields/json_fields.h"
#include "toolkit/event.h"
#include "toolkit/singleton.h"

namespace Backend {

struct ExecutionTimings {
  std::string FunctionName;
  double StartTime = 0;     // local clock seconds
  double ResponseTime = 0;
  double EndTime = 0;
};

// A queued catalog purchase with virtual currency, and a consume: the wire
// records the server reads (backend/wire/items_wire.h).
using PurchaseItemRequest = PurchaseItemWireRequest;
using ConsumeItemRequest = ConsumeItemWireRequest;

class BackendWrappers final : public Scripts::Orrindale::Singleton<BackendWrappers> {
 public:
  static constexpr std::string_view StaticTypeName = "BackendWrappers";
  std::string_view TypeName() const override { return StaticTypeName; }

  using Cards = std::map<std::string, int>;
  using Currencies = std::map<std::string, int>;

  std::map<std::string, ExecutionTimings> Timings;
  std::deque<std::string> ExecutionQueue;
  int CloudScriptVersion = 0;
  bool ForceLive = false;
  static inline bool PullFromProd = false;
  Scripts::Orrindale::Event<std::string> BeganPurchase;
  bool StartedTimeout = false;
  bool TimedOut = false;

  void Initialize() {}

  // Backend server script, untyped reply envelope.
  template <class Args>
  void Execute(ServerScriptRequest<Args> request, std::function<void()> successCallback) {
    const std::string name = request.FunctionName;
    const std::string parametersText = Engine::Fields::ToJsonText(request.FunctionParameter);
    auto req = std::make_shared<ServerScriptRequest<Args>>(std::move(request));
    SetUpScriptRequest(req->SpecificRevision, req->GeneratePlayStreamEvent, ScriptKind::Untyped);
    StartScript(name, ScriptKind::Untyped, parametersText, [this, req] { return CompleteArgs(*req, false); },
                req->SpecificRevision, req->GeneratePlayStreamEvent,
                [cb = std::move(successCallback)](const Json&) {
                  if (cb) cb();
                  return true;
                });
  }

  // A typed or entity script the server refused (Success false). With one the
  // caller decides what the player sees; without one the layer does.
  using RefusalFn = std::function<void(const CloudScriptResponse& refusal)>;

  // Backend server script with a CloudScriptResponse<T> reply.
  template <class T, class Args>
  void Execute(ServerScriptRequest<Args> request, std::function<void(const T&)> responseCallback,
               RefusalFn onRefused = nullptr) {
    const std::string name = request.FunctionName;
    auto req = std::make_shared<ServerScriptRequest<Args>>(std::move(request));
    SetUpScriptRequest(req->SpecificRevision, req->GeneratePlayStreamEvent, ScriptKind::Typed);
    StartScript(name, ScriptKind::Typed, {}, [this, req] { return CompleteArgs(*req, false); }, req->SpecificRevision,
                req->GeneratePlayStreamEvent, PayloadHandler<T>(name, std::move(responseCallback)),
                std::move(onRefused));
  }

  // Entity server script; the entity key comes from the login.
  template <class T, class Args>
  void ExecuteEntity(ServerScriptRequest<Args> request, std::function<void(const T&)> responseCallback,
                     RefusalFn onRefused = nullptr) {
    const std::string name = request.FunctionName;
    auto req = std::make_shared<ServerScriptRequest<Args>>(std::move(request));
    SetUpScriptRequest(req->SpecificRevision, req->GeneratePlayStreamEvent, ScriptKind::Entity);
    StartScript(name, ScriptKind::Entity, {}, [this, req] { return CompleteArgs(*req, false); }, req->SpecificRevision,
                req->GeneratePlayStreamEvent, PayloadHandler<T>(name, std::move(responseCallback)),
                std::move(onRefused));
  }

  // HTTP function on the function host; forceCall skips the queue (not a running save).
  // A reply the server refused (Success false, nothing done there) goes to
  // onRefused instead of the pop-up when there is one; either way the queue
  // moves on, unless the refusal asks for a reload and no handler takes it.
  template <class T, class Args>
  void ExecuteAzureFunction(ServerScriptRequest<Args> request, std::function<void(const T&)> reponseCallback,
                            bool forceCall = false, RefusalFn onRefused = nullptr) {
    const std::string name = request.FunctionName;
    auto req = std::make_shared<ServerScriptRequest<Args>>(std::move(request));
    StartAzure(name, forceCall, [this, req] { return CompleteArgs(*req, true); },
               PayloadHandler<T>(name, std::move(reponseCallback)), std::move(onRefused));
  }

  // HTTP function whose grant is checked against the device's prediction
  // (both maps, or neither for an unchecked grant).
  template <class Args>
  void ExecuteAzureGrantItemsFunction(ServerScriptRequest<Args> request,
                                      std::function<void(const GrantItemsResponse&)> successCallback,
                                      std::optional<Cards> cards, std::optional<Currencies> currencies,
                                      bool forceCall = false) {
    Engine::Log::Info("Processing grant items function");
    const std::string name = request.FunctionName;
    auto req = std::make_shared<ServerScriptRequest<Args>>(std::move(request));
    StartAzure(name, forceCall, [this, req] { return CompleteArgs(*req, true); },
               GrantHandler(std::move(successCallback), std::move(cards), std::move(currencies)));
  }

  // True when the server granted exactly the predicted cards and currencies
  // (the world's soft currency and "SOFT" left out on both sides).
  static bool ValidateClientPredictedAgainstServer(const GrantItemsResponse* response, const Cards& cards,
                                                   const Currencies& currencies);

  // Queued backend requests.
  void PurchaseItem(PurchaseItemRequest request, std::function<void()> success, std::string analyticId, int flags = 0);
  void ConsumeItem(ConsumeItemRequest request, std::function<void()> success, std::string analyticId);
  // False (with the error logged) when the name is not 3 to 25 characters; nothing is queued then.
  bool SetDisplayName(std::string displayName, std::function<void()> success, std::function<void()> nameNonSucess,
                      std::string analyticId);
  void RegisterForPushNotifications();

  // Completes an argument record with the session's common values.
  void LoadDefaultParamters(DefaultParameters& parameters);
  void HandleError(const BackendError& error, const std::string& context);
  void LogTiming(const std::string& guid);
  void BeginTimeout();

  // Seconds a call waits for a running save before it passes it.
  static constexpr double SaveWaitSeconds = 15;

  void OnDestroy() override;

 private:
  using Json = nlohmann::json;
  enum class ScriptKind { Untyped, Typed, Entity };
  struct Call;
  // Reads the payload JSON for the caller; false when it must not count as a success.
  using PayloadFn = std::function<bool(const Json& payload)>;
  // A queued client request: joins the queue when made, sends once at its head.
  void StartClientRequest(std::string timingName, std::function<void(std::shared_ptr<Call>)> send);
  // Its plain success: the caller's callback, then the queue moves on.
  static std::function<void(const Json&)> QueuedRequestSuccess(Engine::Handle<BackendWrappers> self,
                                                               std::shared_ptr<Call> c, std::function<void()> success);
  static std::function<void(const BackendError&)> QueuedRequestFailure(Engine::Handle<BackendWrappers> self,
                                                                      std::shared_ptr<Call> c, std::string analyticId,
                                                                      std::string request, std::string context);

  template <class Args>
  std::string CompleteArgs(ServerScriptRequest<Args>& request, bool http) {
    if constexpr (std::is_base_of_v<DefaultParameters, Args>) {
      DefaultParameters& p = request.FunctionParameter;
      LoadDefaultParamters(p);
      if (http) LoadHttpParameters(p);
    } else {
      Engine::Log::Error("Function parameter does not inherit from DefaultParameters, " + request.FunctionName);
    }
    return Engine::Fields::ToJsonText(request.FunctionParameter);
  }

  template <class T>
  static PayloadFn PayloadHandler(const std::string& name, std::function<void(const T&)> callback) {
    return [name, callback = std::move(callback)](const Json& payload) {
      T value{};
      if (!payload.is_null()) {
        Engine::Fields::ReadContext ctx;
        ctx.What = "reply of " + name;
        Engine::Fields::FromJson(payload, value, ctx);
      }
      if (callback) callback(value);
      return true;
    };
  }

  PayloadFn GrantHandler(std::function<void(const GrantItemsResponse&)> successCallback, std::optional<Cards> cards,
                         std::optional<Currencies> currencies);

  void LoadHttpParameters(DefaultParameters& parameters);
  void SetUpScriptRequest(std::optional<int>& revision, std::optional<bool>& playStream, ScriptKind kind);
  void StartAzure(const std::string& name, bool forceCall, std::function<std::string()> buildBody, PayloadFn onPayload,
                  RefusalFn onRefused = nullptr);
  void StartScript(const std::string& name, ScriptKind kind, std::string parametersText,
                   std::function<std::string()> buildBody, std::optional<int> revision, std::optional<bool> playStream,
                   PayloadFn onPayload, RefusalFn onRefused = nullptr);
  void StartQueued(std::shared_ptr<Call> call);
  Engine::Routine RunCall(std::shared_ptr<Call> call);
  Engine::Routine SaveTimeout();
  void MarkResponse(const Call& call);
  void FinishCall(const Call& call);

  void HandleAzureReply(const Call& call, const Engine::Net::HttpResult& reply, const PayloadFn& onPayload,
                        const RefusalFn& onRefused);
  void HandleScriptReply(const Call& call, ScriptKind kind, const ExecuteScriptResult& result,
                         const PayloadFn& onPayload, const RefusalFn& onRefused);
};

}  // namespace Backend
