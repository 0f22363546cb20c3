/*
 * Sends game requests to HTTP functions, server scripts and client endpoints one at a time, in the
 * order of a shared queue of call ids. A request is packed into a Call, whose routine waits until
 * its id is at the front and a running save has ended or timed out, and then runs Send. The reply
 * handler marks the response time, checks the reply, runs the caller's callback and finishes the
 * call, which lets the next one go. A path that returns without FinishCall leaves its id at the
 * front, so later queued calls keep waiting. Forced calls skip the queue but not the wait for the
 * save.
 */
#include "backend/call_layer/backend_wrappers.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "backend/call_layer/call_layer_hooks.h"
#include "backend/call_layer/function_host_reply.h"
#include "backend/call_layer/guid.h"
#include "backend/call_layer/percent_escape.h"
#include "backend/login/backend_login.h"
#include "engine/core/bounded_json.h"
#include "engine/core/clock.h"
#include "engine/core/device.h"
#include "engine/net/http_client.h"
#include "toolkit/collection_extensions.h"
#include "toolkit/orr_time.h"

namespace Backend {

// One request from queueing to reply. It is shared: the routine holds it until Send returns, and
// the reply callbacks hold it until the answer has been handled.
struct BackendWrappers::Call {
  std::string Id;
  std::string TimingName;
  // A forced call never waits in the queue, and FinishCall takes nothing out for it. So it must
  // not be combined with EnqueuedBeforeStart, which would put an id in the queue that stays there.
  bool ForceCall = false;
  bool EnqueuedBeforeStart = false;  // queued requests join the queue before their routine starts
  std::function<void()> OnStart;     // step 4 extras (analytics, purchase event)
  // Takes the call as a parameter instead of capturing it: a Call whose own Send held a shared_ptr
  // to it would never be freed.
  std::function<void(std::shared_ptr<Call>)> Send;
};

namespace {

double LocalNow() { return Engine::Clock::LocalNow(); }

std::string DateTimeText(double localSeconds) {
  // Floor instead of a plain cast, so that times before the epoch round down as well: -0.5 becomes
  // -1, not 0.
  const auto whole = static_cast<std::time_t>(std::floor(localSeconds));
  std::tm tm{};
  gmtime_r(&whole, &tm);  // already shifted to local time
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
  return buffer;
}

std::string Duration(double seconds) { return Scripts::Orrindale::OrrTime::MakeLetterDHMS(seconds, 3, false, true); }

const char* ReasonPhrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

// A missing member, a member of another type and a `j` that is no object all give "", so callers
// can read a reply without checking its shape first.
std::string TextOf(const nlohmann::json& j, const char* member) {
  auto it = j.find(member);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a real JSON true counts: a missing member, the number 1 or the text "true" gives false, so
// an unclear Success reads as a failure.
bool BoolOf(const nlohmann::json& j, const char* member) {
  auto it = j.find(member);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

// Without a Payload member the result is a JSON null, which payload handlers must be ready for;
// GrantHandler tests for an object before reading.
nlohmann::json PayloadOf(const nlohmann::json& envelope) {
  auto it = envelope.find("Payload");
  return it != envelope.end() ? *it : nlohmann::json();
}

// A map written as its entries "[key, value]" joined by ", ".
template <class M>
std::string JoinEntries(const M& map) {
  std::string out;
  for (const auto& [key, value] : map) {
    if (!out.empty()) out += ", ";
    out += fmt::format("[{}, {}]", key, value);
  }
  return out;
}

// The tolerance is far below the spacing of doubles at ordinary amounts, so this is in effect an
// exact comparison: 5 and 5.0 match, while 0.1 + 0.2 and 0.3 differ by about 5.6e-17 and do not.
// NaN matches nothing.
bool SameAmount(double a, double b) { return std::fabs(a - b) < 1.401298464324817e-45; }

}  // namespace

// --- Argument records ---------------------------------------------------------

void BackendWrappers::LoadDefaultParamters(DefaultParameters& p) {
  const ActiveWorldInfo world = Hooks().ActiveWorld();
  const CallLayerSettings settings = Hooks().Settings();
  // Needs a world with an id, otherwise the world members stay as the caller left them. Character,
  // catalog and prestige are overwritten, while the two world ids are filled only when unset, so a
  // caller can aim a request at another world.
  if (world.HasActiveWorldData && !world.Id.empty()) {
    p.CharacterId = world.CharacterId;
    p.CatalogVersion = world.CatalogId;
    p.Prestige = world.Prestige;
    if (!p.WorldId) p.WorldId = world.ConfigId;
    if (!p.NonConfigWorldId) p.NonConfigWorldId = world.Id;
  }
  p.MainCatalogVersion = settings.MainCatalogVersion;
  const bool developmentBuild = Engine::Device::IsEditor() || Engine::Device::IsDebugBuild();
  // The conditional covers the whole `&&` expression: a development build that does not pull from
  // production is always true here; every other case, including a development build with
  // PullFromProd, takes the login's forced-debug value.
  p.IsEditor = developmentBuild && !PullFromProd ? true : BackendLogin::ForceDebugConfigsValue();
  p.GameVersion = Engine::Device::AppVersion();
  // Read when the call is made: the settings of that moment.
  p.Bucket = settings.Exists ? std::optional<std::string>(settings.BucketName) : std::nullopt;
  p.MainWorldId = settings.MainWorldId;
}

// Differs from LoadDefaultParamters in that both world ids are overwritten even when the caller
// set them, and active world data is enough without testing for an empty id. The session ticket is
// filled in the same block, so without active world data it stays as passed in.
void BackendWrappers::LoadHttpParameters(DefaultParameters& p) {
  const ActiveWorldInfo world = Hooks().ActiveWorld();
  if (world.HasActiveWorldData) {
    p.SessionTicket = BackendLogin::SessionTicketValue();
    p.CharacterId = world.CharacterId;
    p.CatalogVersion = world.CatalogId;
    p.Prestige = world.Prestige;
    p.WorldId = world.ConfigId;
    p.NonConfigWorldId = world.Id;
  }
  p.MainCatalogVersion = Hooks().Settings().MainCatalogVersion;
  p.GameVersion = Engine::Device::AppVersion();
  p.ConfigVersion = BackendLogin::ConfigVersionValue();
}

// Picks the script revision in two steps, where the later one wins: first the settings' version,
// then the local CloudScriptVersion when an override is allowed. With 12 in the settings and a
// local 15, an allowed override gives 15; a local 0 means no override and leaves 12. If neither
// step applies, `revision` keeps the caller's value.
void BackendWrappers::SetUpScriptRequest(std::optional<int>& revision, std::optional<bool>& playStream,
                                         ScriptKind kind) {
  const CallLayerSettings settings = Hooks().Settings();
  // The settings call itself is made before the settings are in.
  if (settings.CloudScriptVersion > 0 && (kind != ScriptKind::Entity || settings.Initialized)) {
    revision = settings.CloudScriptVersion;
  }
  const bool editor = Engine::Device::IsEditor();
  // Untyped scripts allow the override in the editor whatever PullFromProd says. The other kinds
  // allow it in an editor that does not pull from production, or in any debug build.
  const bool overrideAllowed = kind == ScriptKind::Untyped
                                   ? editor
                                   : (editor && !PullFromProd) || Engine::Device::IsDebugBuild();
  if (overrideAllowed && CloudScriptVersion != 0) revision = CloudScriptVersion;
  playStream = settings.GeneratePlayStreamEvent;
}

// --- Queue --------------------------------------------------------------------

void BackendWrappers::StartQueued(std::shared_ptr<Call> call) {
  // Joining here fixes the place in the queue at the moment of the request, whenever the routine
  // gets to run. It must come before the next line, which gives `call` away.
  if (call->EnqueuedBeforeStart) ExecutionQueue.push_back(call->Id);
  StartRoutine(RunCall(std::move(call)));
}

// Carries one call from waiting to sending. It ends once Send has returned; the reply arrives
// later through callbacks, and it is FinishCall there, not the end of this routine, that frees the
// queue.
Engine::Routine BackendWrappers::RunCall(std::shared_ptr<Call> call) {
  if (!call->ForceCall) {
    if (!call->EnqueuedBeforeStart) ExecutionQueue.push_back(call->Id);
    while (ExecutionQueue.empty() || ExecutionQueue.front() != call->Id) co_await Engine::Wait::NextFrame();
  }
  // Requests hold back while a save is running, but only until the shared timer sets TimedOut;
  // after that the call is sent even though the save has not ended.
  if (Hooks().IsSaving()) BeginTimeout();
  while (Hooks().IsSaving() && !TimedOut) co_await Engine::Wait::NextFrame();
  // Lets the next wait start a timer of its own, and tells a timer that is still running that it
  // has nothing left to end.
  StartedTimeout = false;
  // Response and end are filled in by MarkResponse and FinishCall. The entry is made after both
  // waits, so the reported times leave out the time spent in the queue.
  Timings[call->Id] = ExecutionTimings{call->TimingName, LocalNow(), 0, 0};
  if (call->OnStart) call->OnStart();
  call->Send(call);
}

// Several calls may wait for the same save, forced ones among them; the flag makes them share one
// timer. TimedOut is cleared only when a new timer starts, so that an earlier time-out does not
// end the new wait at once.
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

// Reply handlers call this before they work on the answer, so the time from here to EndTime is
// that of the callbacks and not of the network.
void BackendWrappers::MarkResponse(const Call& call) { Timings[call.Id].ResponseTime = LocalNow(); }

// Ends a call and lets the next one go. It must run at most once per call and after the caller's
// work that has to precede the next request.
void BackendWrappers::FinishCall(const Call& call) {
  Timings[call.Id].EndTime = LocalNow();
  LogTiming(call.Id);
  if (call.ForceCall) return;
  // Pops only when this call is at the front, so finishing a call that is not there cannot remove
  // another call's id.
  if (!ExecutionQueue.empty() && ExecutionQueue.front() == call.Id) ExecutionQueue.pop_front();
}

void BackendWrappers::LogTiming(const std::string& guid) {
  auto it = Timings.find(guid);
  if (it == Timings.end()) return;
  // A call started at 100.0, answered at 100.4 and finished at 100.5 reports a response of 0.4
  // seconds, a callback of 0.1 and a total of 0.5.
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

// --- HTTP functions -----------------------------------------------------------

void BackendWrappers::StartAzure(const std::string& name, bool forceCall, std::function<std::string()> buildBody,
                                 PayloadFn onPayload) {
  auto call = std::make_shared<Call>();
  call->Id = NewGuid();
  // HandleAzureReply gets the function's name back by cutting these six characters off again, so a
  // change of the suffix needs a change there too.
  call->TimingName = name + "_Azure";
  call->ForceCall = forceCall;
  // The callbacks keep a handle and not `this`, because the layer can be destroyed before the
  // reply comes; Get() then gives null and the reply is dropped.
  Engine::Handle<BackendWrappers> self(this);
  call->Send = [self, name, buildBody = std::move(buildBody), onPayload = std::move(onPayload)](std::shared_ptr<Call> c) {
    std::string base = Hooks().Settings().AzureURL;
    // Without a URL in the settings the function is looked for under the backend's own address:
    // the name "Foo" goes to the base URL followed by "/api/Foo".
    if (base.empty()) base = BackendClient::BaseUrl() + "/api";
    Engine::Net::HttpRequest request;
    request.Url = base + "/" + name;
    request.Body = PercentEscapeBody(buildBody());
    request.ContentType = "application/json";
    request.Headers = {{"Accept", "application/json"}};
    request.TimeoutSeconds = BackendClient::TimeoutSeconds();
    Engine::Net::HttpClient::Send(std::move(request), [self, c, onPayload](Engine::Net::HttpResult reply) {
      if (BackendWrappers* layer = self.Get()) layer->HandleAzureReply(*c, reply, onPayload);
    });
  };
  StartQueued(std::move(call));
}

// Tests from the outside in: network, HTTP status, envelope, then the envelope's own Success. Each
// failure shows the server-issue pop-up and returns before FinishCall, so a queued call keeps the
// front of the queue. The first three ask for a reload; a processing error leaves that to the
// envelope's ShouldClientReload.
void BackendWrappers::HandleAzureReply(const Call& call, const Engine::Net::HttpResult& reply,
                                       const PayloadFn& onPayload) {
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
    // An error reply may carry an envelope with a reason. If it does, the text becomes for example
    // "HTTP/1.1 404 Not Found (no such world)"; otherwise the status line stands alone.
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
    hooks.ShowServerIssuePopUp(BoolOf(*envelope, "ShouldClientReload"), "playfab-error-" + name,
                               name + " - " + errorString);
    return;
  }
  // The handler decides whether the call is over: on false the call is not finished here and a
  // queued one stays at the front.
  if (!onPayload(PayloadOf(*envelope))) return;
  FinishCall(call);
}

// --- Server scripts -----------------------------------------------------------

void BackendWrappers::StartScript(const std::string& name, ScriptKind kind, std::string parametersText,
                                  std::function<std::string()> buildBody, std::optional<int> revision,
                                  std::optional<bool> playStream, PayloadFn onPayload, RefusalFn onRefused) {
  auto call = std::make_shared<Call>();
  call->Id = NewGuid();
  call->TimingName = name;
  if (kind == ScriptKind::Untyped) {
    // Copies the id instead of capturing `call`, which would make the call own itself. The event
    // goes out when the call's turn comes, not when it is queued, and its guid pairs it with the
    // later cloudscript_result event.
    call->OnStart = [name, parametersText = std::move(parametersText), id = call->Id] {
      Hooks().SendAnalyticsEvent("cloudscript_executed", {{"function", name}, {"parameters", parametersText}, {"guid", id}});
    };
  }
  Engine::Handle<BackendWrappers> self(this);
  call->Send = [self, name, kind, buildBody = std::move(buildBody), revision, playStream,
                onPayload = std::move(onPayload), onRefused = std::move(onRefused)](std::shared_ptr<Call> c) {
    // Parses without exceptions: a text that is not JSON gives a discarded value instead of
    // throwing inside the routine.
    Json args = Json::parse(buildBody(), nullptr, false);
    auto ok = [self, c, kind, onPayload, onRefused](const ExecuteScriptResult& result) {
      if (BackendWrappers* layer = self.Get()) layer->HandleScriptReply(*c, kind, result, onPayload, onRefused);
    };
    // A request that failed as a whole is reported but not finished, so the call keeps the front
    // of the queue.
    auto fail = [self, c, name](const BackendError& error) {
      BackendWrappers* layer = self.Get();
      if (!layer) return;
      layer->MarkResponse(*c);
      layer->HandleError(error, name);
    };
    // Entity functions are addressed by the signed-in entity and take no revision, so `revision`
    // matters only for the other kinds.
    if (kind == ScriptKind::Entity) {
      BackendClient::ExecuteEntityFunction(BackendLogin::AuthenticationContextEntity(), name, std::move(args),
                                           playStream, ok, fail);
    } else {
      BackendClient::ExecuteCloudScript(name, std::move(args), revision, playStream, ok, fail);
    }
  };
  StartQueued(std::move(call));
}

// Judges a script's answer. Untyped scripts only have to report success, and their handler gets a
// JSON null; the other kinds hand on their payload. An answer without an envelope means the script
// itself broke, and the call stays at the front of the queue. A refusal, an envelope without
// Success, can let the queue move on for the typed kinds.
void BackendWrappers::HandleScriptReply(const Call& call, ScriptKind kind, const ExecuteScriptResult& result,
                                        const PayloadFn& onPayload, const RefusalFn& onRefused) {
  MarkResponse(call);
  const std::string& name = call.TimingName;
  auto& hooks = Hooks();
  const Json& functionResult = result.FunctionResult;
  const bool envelope = IsEnvelope(functionResult);
  const std::string scriptMessage = result.Error ? result.Error->Message : std::string();

  if (kind == ScriptKind::Untyped) {
    // Sent before the checks below so that all three outcomes are counted: "null" without an
    // envelope, "Success", or the script's error text.
    const std::string response =
        !envelope ? "null" : (BoolOf(functionResult, "Success") ? "Success" : TextOf(functionResult, "ErrorString"));
    hooks.SendAnalyticsEvent("cloudscript_result", {{"function", name}, {"guid", call.Id}, {"response", response}});
    if (!envelope) {
      Engine::Log::Error("Cloud Script Function(" + name + ") did not return a result.\n" + scriptMessage + "\n" +
                         (result.Error ? result.Error->Error : std::string()));
      hooks.ShowServerIssuePopUp(true, "null-cloudscript-" + name, name + " null result");
      return;
    }
    if (!BoolOf(functionResult, "Success")) {
      const std::string errorString = TextOf(functionResult, "ErrorString");
      Engine::Log::Error("Cloud Script Function(" + name + ") returned with failed result: " + errorString);
      hooks.ShowServerIssuePopUp(true, "cloudscript-nosuccess-" + name, name + " - " + errorString);
      return;
    }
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
    // A caller with its own refusal handler takes over completely: no pop-up and no reload here,
    // and ShouldClientReload is passed on for it to act on. The call is finished first, so the
    // queue is already free when the handler runs.
    if (onRefused) {
      // The server refused and did nothing: the queue moves on, the caller tells the player.
      FinishCall(call);
      onRefused(refusal);
      return;
    }
    // The queue is left as it is, because the game is about to be reloaded.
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

// Only logs and shows the pop-up with a reload. It neither marks the response nor finishes the
// call, so the caller marks the response first and the call keeps its place in the queue.
void BackendWrappers::HandleError(const BackendError& error, const std::string& context) {
  Engine::Log::Error("Backend request failed (" + context + "): " + error.GenerateErrorReport());
  Hooks().ShowServerIssuePopUp(true, "playfab-error-" + error.ApiEndpoint + "-" + context,
                               context + " - " + error.ErrorMessage);
}

// --- Grants -------------------------------------------------------------------

BackendWrappers::PayloadFn BackendWrappers::GrantHandler(std::function<void(const GrantItemsResponse&)> successCallback,
                                                         std::optional<Cards> cards,
                                                         std::optional<Currencies> currencies) {
  return [successCallback = std::move(successCallback), cards = std::move(cards),
          currencies = std::move(currencies)](const Json& payload) {
    std::optional<GrantItemsResponse> response;
    if (payload.is_object()) {
      response.emplace();
      Engine::Fields::ReadContext ctx;
      ctx.What = "grant reply";
      Engine::Fields::FromJson(payload, *response, ctx);
    }
    // No prediction at all: nothing to compare, and a payload that is no object reaches the
    // callback as an empty response.
    if (!cards && !currencies) {
      if (successCallback) successCallback(response ? *response : GrantItemsResponse{});
      return true;
    }
    // One given prediction is enough to check both kinds; the absent one counts as empty. If only
    // cards are predicted, a granted currency that the validation does not skip is a mismatch.
    const Cards noCards;
    const Currencies noCurrencies;
    const Cards& predictedCards = cards ? *cards : noCards;
    const Currencies& predictedCurrencies = currencies ? *currencies : noCurrencies;
    // True is only possible with a response, since the check refuses null; the dereference below
    // relies on that.
    if (ValidateClientPredictedAgainstServer(response ? &*response : nullptr, predictedCards, predictedCurrencies)) {
      Engine::Log::Info("Finished validating items");
      if (successCallback) successCallback(*response);
      return true;
    }
    if (response) {
      using Scripts::Orrindale::CollectionExtensions::StringSeparate;
      const std::string serverCards = StringSeparate(
          response->ItemGrantResults,
          [](const ItemInstance& i) {
            return fmt::format("{}, {}", i.ItemId, i.UsesIncrementedBy ? std::to_string(*i.UsesIncrementedBy) : "");
          },
          ", ");
      Engine::Log::Error("Client Server mismatch! ClientCards: " + JoinEntries(predictedCards) +
                         ", ClientCurrencies: " + JoinEntries(predictedCurrencies) +
                         "\nServerCards: " + serverCards + ", ServerCurrencies: " +
                         JoinEntries(response->Currencies));
    }
    Hooks().ShowPopUp("Server Error!", "The server ran into an issue. Please restart and try again.", "Restart", "",
                      [] { Hooks().QuitApplication(); });
    // The call ends normally: the player quits through the pop-up.
    return true;
  };
}

// Compares both ways, server against prediction and prediction against server, because one
// direction would miss entries that only the other side has. Each of the four passes stops at its
// first mismatch but the next pass still runs, so the log can show up to four differences.
bool BackendWrappers::ValidateClientPredictedAgainstServer(const GrantItemsResponse* response, const Cards& cards,
                                                           const Currencies& currencies) {
  if (!response) {
    Engine::Log::Error("Response for validating client against server was null!!!");
    return false;
  }
  const std::string worldCurrency = Hooks().ActiveWorldCurrency();
  // These two currencies are left out in both directions, so their amounts may differ without
  // failing the check.
  auto skipped = [&](const std::string& id) { return id == worldCurrency || id == "SOFT"; };
  auto mismatch = [](const std::string& id, const std::string& value) {
    Engine::Log::Info(fmt::format("{0}, {1}", id, value));
  };
  bool result = true;

  for (const auto& [id, amount] : response->Currencies) {
    if (skipped(id)) continue;
    auto it = currencies.find(id);
    if (it == currencies.end() || !SameAmount(static_cast<double>(it->second), amount)) {
      mismatch(id, fmt::format("{}", amount));
      result = false;
      break;
    }
  }
  // Each granted instance must match the predicted count by itself; counts are not added up. With
  // 3 predicted for a card, one instance of 3 passes, while two instances of 1 and 2 fail at the
  // first. A missing UsesIncrementedBy is a mismatch as well.
  for (const auto& instance : response->ItemGrantResults) {
    auto it = cards.find(instance.ItemId);
    if (it == cards.end() || !instance.UsesIncrementedBy || *instance.UsesIncrementedBy != it->second) {
      mismatch(instance.ItemId, instance.UsesIncrementedBy ? std::to_string(*instance.UsesIncrementedBy) : "");
      result = false;
      break;
    }
  }
  for (const auto& [id, amount] : currencies) {
    if (skipped(id)) continue;
    auto it = response->Currencies.find(id);
    // A predicted currency must be listed by the server even when its amount is 0.
    if (it == response->Currencies.end() || !SameAmount(it->second, static_cast<double>(amount))) {
      mismatch(id, std::to_string(amount));
      result = false;
      break;
    }
  }
  for (const auto& [id, count] : cards) {
    // Finds the first instance with this id; further ones were already compared in the pass over
    // the server's items.
    const ItemInstance* first = nullptr;
    for (const auto& instance : response->ItemGrantResults) {
      if (instance.ItemId == id) {
        first = &instance;
        break;
      }
    }
    if (!first || !first->UsesIncrementedBy || *first->UsesIncrementedBy != count) {
      mismatch(id, std::to_string(count));
      result = false;
      break;
    }
  }
  return result;
}

// --- Queued backend requests ----------------------------------------------------

void BackendWrappers::PurchaseItem(PurchaseItemRequest request, std::function<void()> success, std::string analyticId,
                                   int flags) {
  auto call = std::make_shared<Call>();
  call->Id = NewGuid();
  call->TimingName = "PurchaseItem-" + request.ItemId;
  call->EnqueuedBeforeStart = true;
  Engine::Handle<BackendWrappers> self(this);
  call->Send = [self, request, success = std::move(success), analyticId, flags](std::shared_ptr<Call> c) {
    BackendWrappers* layer = self.Get();
    if (!layer) return;
    // Raised when the purchase's turn comes and before the catalog check, so listeners also hear
    // of purchases that are then turned down.
    layer->BeganPurchase.Invoke(request.ItemId);
    if (!Hooks().CatalogHasItem(request.ItemId)) {
      // Nothing was sent or charged: tell the player and let the queue move on.
      Engine::Log::Error("Trying to purchase " + request.ItemId + " which doesn't have a catalog item.");
      Hooks().ShowServerIssuePopUp(false, analyticId, "PurchaseItem - " + request.ItemId + " is not in the catalog");
      layer->MarkResponse(*c);
      layer->FinishCall(*c);
      return;
    }
    Engine::Log::Info("Sending purchase of " + request.ItemId);
    Json body{{"ItemId", request.ItemId},
              {"VirtualCurrency", request.VirtualCurrency},
              {"Price", request.Price},
              {"StoreId", request.StoreId},
              {"CatalogVersion", request.CatalogVersion}};
    BackendClient::Call(
        "/Client/PurchaseItem", std::move(body),
        [self, c, success, analyticId, flags](const Json& data) {
          BackendWrappers* layer = self.Get();
          if (!layer) return;
          layer->MarkResponse(*c);
          Engine::Log::Info("Purchase result received");
          std::vector<ItemInstance> items;
          // Without an array of items the list stays empty, and the local grant below still runs
          // and finishes the call.
          if (auto it = data.find("Items"); it != data.end()) {
            if (it->is_array()) {
              for (const auto& entry : *it) {
                ItemInstance item;
                Engine::Fields::FromJson(entry, item, "purchase reply");
                items.push_back(std::move(item));
              }
            }
          }
          // The queue stays held until the grant reports back, so the next request starts with the
          // bought items in place. The layer is looked up again because it may have gone in the
          // meantime.
          Hooks().LocalGrantItemInstancesToPlayer(items, analyticId, flags, [self, c, success] {
            BackendWrappers* layer = self.Get();
            if (!layer) return;
            Engine::Log::Info("Server done processing purchase.");
            if (success) success();
            layer->FinishCall(*c);
          });
        },
        QueuedRequestFailure(self, c, analyticId, "PurchaseItem", "Purchase Item"));
  };
  StartQueued(std::move(call));
}

// A queued client request that failed: the server-issue pop-up (with reload)
// and the error handling; the call keeps the head of the queue.
std::function<void(const BackendError&)> BackendWrappers::QueuedRequestFailure(Engine::Handle<BackendWrappers> self,
                                                                               std::shared_ptr<Call> c,
                                                                               std::string analyticId,
                                                                               std::string request,
                                                                               std::string context) {
  return [self, c, analyticId = std::move(analyticId), request = std::move(request),
          context = std::move(context)](const BackendError& error) {
    BackendWrappers* layer = self.Get();
    if (!layer) return;
    layer->MarkResponse(*c);
    Hooks().ShowServerIssuePopUp(true, analyticId, request + " - " + error.ErrorMessage);
    layer->HandleError(error, context);
  };
}

// Uses up `ConsumeCount` of an owned item instance. The reply's content is not read: its arrival
// is the success, and `success` runs before the queue moves on.
void BackendWrappers::ConsumeItem(ConsumeItemRequest request, std::function<void()> success, std::string analyticId) {
  auto call = std::make_shared<Call>();
  call->Id = NewGuid();
  call->TimingName = "ConsumeItem-" + request.ItemInstanceId;
  call->EnqueuedBeforeStart = true;
  Engine::Handle<BackendWrappers> self(this);
  call->Send = [self, request, success = std::move(success), analyticId](std::shared_ptr<Call> c) {
    BackendClient::Call(
        "/Client/ConsumeItem", Json{{"ItemInstanceId", request.ItemInstanceId}, {"ConsumeCount", request.ConsumeCount}},
        [self, c, success](const Json&) {
          BackendWrappers* layer = self.Get();
          if (!layer) return;
          layer->MarkResponse(*c);
          if (success) success();
          layer->FinishCall(*c);
        },
        QueuedRequestFailure(self, c, analyticId, "ConsumeItem", "Consume Item"));
  };
  StartQueued(std::move(call));
}

// The result tells only whether the request was queued: false means the length was refused and
// neither callback will run, true means the server's answer comes later through one of them or,
// for other errors, as a pop-up.
bool BackendWrappers::SetDisplayName(std::string displayName, std::function<void()> success,
                                     std::function<void()> nameNonSucess, std::string analyticId) {
  // Characters, not bytes: count UTF-8 lead bytes.
  size_t characters = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted. "Zoé" has four bytes, but
  // the last one, 0xA9, gives 0x80 under the mask, so it counts as three characters and is
  // accepted.
  for (unsigned char c : displayName) characters += (c & 0xC0) != 0x80;
  if (characters < 3 || characters > 25) {
    Engine::Log::Error("Username must be between 3 and 25 characters!");
    return false;
  }
  auto call = std::make_shared<Call>();
  call->Id = NewGuid();
  call->TimingName = "UpdateUserTitleData";
  call->EnqueuedBeforeStart = true;
  Engine::Handle<BackendWrappers> self(this);
  call->Send = [self, displayName, success = std::move(success), nameNonSucess = std::move(nameNonSucess),
                analyticId](std::shared_ptr<Call> c) {
    BackendClient::Call(
        "/Client/UpdateUserTitleDisplayName", Json{{"DisplayName", displayName}},
        [self, c, success](const Json&) {
          BackendWrappers* layer = self.Get();
          if (!layer) return;
          layer->MarkResponse(*c);
          if (success) success();
          layer->FinishCall(*c);
        },
        [self, c, nameNonSucess, analyticId](const BackendError& error) {
          BackendWrappers* layer = self.Get();
          if (!layer) return;
          layer->MarkResponse(*c);
          // These two refusals are normal answers, so the call is finished before the callback,
          // which may then queue another name at once. Any other error goes through HandleError
          // and keeps the front of the queue.
          if (error.Error == BackendErrorCode::NameNotAvailable || error.Error == BackendErrorCode::ProfaneDisplayName) {
            // The player picks another name; the refused one holds nothing up.
            layer->FinishCall(*c);
            if (nameNonSucess) nameNonSucess();
            return;
          }
          Hooks().ShowServerIssuePopUp(true, analyticId, "UpdateUserName - " + error.ErrorMessage);
          layer->HandleError(error, "UpdateUserName");
        });
  };
  StartQueued(std::move(call));
  return true;
}

// Sent directly, outside the queue, so it neither waits for other calls nor holds them up. A
// failure is only logged and reported to analytics, and the callback uses no layer, so it works
// after a scene change too.
void BackendWrappers::RegisterForPushNotifications() {
  const std::string backendId = BackendLogin::BackendIdValue();
  const std::string pushToken = Hooks().PushToken();
  // Without a signed-in player or a push token there is nothing to register; it returns silently
  // and may be called again later.
  if (backendId.empty() || pushToken.empty()) return;
  BackendClient::Call(
      "/Client/AndroidDevicePushNotificationRegistration", Json{{"DeviceToken", pushToken}}, nullptr,
      [](const BackendError& error) {
        Engine::Log::Error("Push registration failed: " + error.GenerateErrorReport());
        Hooks().SendAnalyticsEvent("push_notification_failed", {});
      });
}

}  // namespace Backend
