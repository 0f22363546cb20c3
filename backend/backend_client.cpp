/*
 * Sends the backend's HTTP requests and keeps the session that authorises them. The public methods
 * build a JSON body and pass it to Post, which adds the right token, sends it and checks the
 * reply's outer shape before a reader takes the `data` object. A reader returns an empty string
 * when the data was good, or the fault, which Post turns into an error for the caller. The login
 * methods go through Login, which also replaces the stored session, and later requests take their
 * tokens from there. Base URL and title id must therefore be set before the first login.
 */
#include "backend/backend_client.h"

#include <fmt/format.h>

#include "backend/backend_replies.h"
#include "backend/reply_members.h"
#include "engine/core/bounded_json.h"
#include "engine/fields/json_fields.h"
#include "engine/net/http_client.h"

namespace Backend {
namespace {

using namespace Replies;

// One record for the whole process, shared by all requests. Post copies what it needs from it when
// it sends, so a change made later does not affect a request already on its way.
struct ClientState {
  std::string BaseUrl;
  std::string TitleId;
  double TimeoutSeconds = BackendClient::DefaultTimeoutSeconds;
  Session Current;
};

ClientState& State() {
  static ClientState state;
  return state;
}

// Reads a successful reply's data; "" when it reads well, else the fault.
using DataReader = std::function<std::string(const Json& data)>;

// One request, with the ticket or entity token as the endpoint needs.
void Post(const std::string& endpoint, Json body, bool entityAuth, DataReader ok, BackendClient::ErrorCallback fail,
          Json customData) {
  ClientState& s = State();
  Engine::Net::HttpRequest request;
  request.Url = s.BaseUrl + endpoint;
  // Invalid UTF-8 in a string is replaced by the substitute character; the default handler would
  // throw out of this call instead.
  request.Body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  request.TimeoutSeconds = s.TimeoutSeconds;
  // The two credentials do not stand in for each other. If the one an endpoint needs is empty, the
  // request goes out without an authorisation header, which is the normal case for a first login.
  if (entityAuth) {
    if (!s.Current.EntityToken.empty()) request.Headers.emplace_back("X-EntityToken", s.Current.EntityToken);
  } else if (!s.Current.SessionTicket.empty()) {
    request.Headers.emplace_back("X-Authorization", s.Current.SessionTicket);
  }
  Engine::Net::HttpClient::Send(
      std::move(request), [endpoint, ok = std::move(ok), fail = std::move(fail),
                           customData = std::move(customData)](Engine::Net::HttpResult reply) {
        // Anything but a plain 200 counts as a failure, other 2xx codes included, and the error is
        // built from the raw reply.
        if (reply.NetworkError || reply.Status != 200) {
          if (fail) fail(ErrorFromReply(endpoint, reply, customData));
          return;
        }
        const Json parsed = Engine::BoundedJson::Parse(reply.Body);
        std::string fault;
        if (!parsed.is_object()) {
          fault = "The reply is not a JSON object, or it nests too deep";
        } else if (auto data = parsed.find("data"); data == parsed.end() || !data->is_object()) {
          fault = "The reply has no `data` object";
        } else if (ok) {
          fault = ok(*data);
        }
        // The readers in this file return a fault before they touch the caller's success callback,
        // so a reply leads to success or failure but not both. A new reader must keep to that.
        if (!fault.empty() && fail) fail(BadReply(endpoint, std::move(fault), reply.Status, customData));
      });
}

// Every login: the title, the combined information asked for, and the reply
// moved into the session record.
template <class Request>
void Login(const std::string& endpoint, Request request, const InfoRequestParameters& info,
           BackendClient::LoginCallback ok, BackendClient::ErrorCallback fail, Json customData) {
  // Request may be any type that has these two members and can be turned into JSON by ToJson; the
  // title is filled in here so that no login method has to.
  request.TitleId = State().TitleId;
  request.InfoRequestParameters = info;
  Post(endpoint, Engine::Fields::ToJson(request), false,
       [ok = std::move(ok)](const Json& data) {
         std::string fault;
         std::optional<LoginResult> result = ReadLogin(data, fault);
         // A reply that cannot be read leaves the session from before in place.
         if (!result) return fault;
         // The newest login's session is the one the server keeps: the whole
         // record moves to it at once, never the ticket of one reply beside
         // the entity of another.
         Session& s = State().Current;
         s.PlayerId = result->PlayerId;
         s.SessionTicket = result->SessionTicket;
         s.EntityToken = result->EntityToken;
         s.Entity = result->Entity;
         s.PlayerInfo = result->InfoResultPayload;
         // Called after the session is stored, so the callback can send authorised requests
         // straight away.
         if (ok) ok(*result);
         return std::string();
       },
       std::move(fail), std::move(customData));
}

}  // namespace

// Gives two lines, for example "/Client/GetUserData: Some message" and then "SomeName (7), HTTP
// 400".
std::string BackendError::GenerateErrorReport() const {
  std::string report = ApiEndpoint + ": " + ErrorMessage;
  report += fmt::format("\n{} ({}), HTTP {}", ErrorName, static_cast<int>(Error), HttpCode);
  return report;
}

Json BackendError::ToJson() const {
  return Json{{"HttpCode", HttpCode},       {"HttpStatus", HttpStatus},     {"Error", static_cast<int>(Error)},
              {"ErrorName", ErrorName},     {"ErrorMessage", ErrorMessage}, {"ApiEndpoint", ApiEndpoint},
              {"CustomData", CustomData}};
}

// Tells two cases apart: no profile in the login reply gives nullopt, while a profile without tags
// gives an empty list. Entries without a text TagValue are skipped, so one odd tag does not lose
// the rest.
std::optional<std::vector<std::string>> LoginResult::ProfileTags() const {
  auto profile = InfoResultPayload.find("PlayerProfile");
  if (profile == InfoResultPayload.end() || !profile->is_object()) return std::nullopt;
  std::vector<std::string> tags;
  if (auto t = profile->find("Tags"); t != profile->end() && t->is_array()) {
    for (const auto& tag : *t) {
      if (!tag.is_object()) continue;
      if (auto value = tag.find("TagValue"); value != tag.end() && value->is_string()) tags.push_back(*value);
    }
  }
  return tags;
}

// Endpoints begin with a slash, so trailing ones are removed here: "host//" is stored as "host"
// and joins to "host/Client/...".
void BackendClient::SetBaseUrl(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  State().BaseUrl = std::move(url);
}
const std::string& BackendClient::BaseUrl() { return State().BaseUrl; }
void BackendClient::SetTitleId(std::string titleId) { State().TitleId = std::move(titleId); }
const std::string& BackendClient::TitleId() { return State().TitleId; }
// Zero, a negative number and NaN all fail the comparison and bring back the default, so a request
// is not sent with a timeout of zero.
void BackendClient::SetTimeoutSeconds(double seconds) { State().TimeoutSeconds = seconds > 0 ? seconds : DefaultTimeoutSeconds; }
double BackendClient::TimeoutSeconds() { return State().TimeoutSeconds; }
// Refers to the live record, not a snapshot: the values seen through it change with the next login
// or ClearSession. Copy what has to outlast that.
const Session& BackendClient::CurrentSession() { return State().Current; }
Session& BackendClient::EditSession() { return State().Current; }
void BackendClient::ClearSession() { State().Current = {}; }

void BackendClient::LoginWithAndroidDeviceID(const std::string& deviceId, const std::string& deviceModel,
                                             const std::string& os, bool createAccount,
                                             const InfoRequestParameters& info, LoginCallback ok, ErrorCallback fail,
                                             Json customData) {
  LoginWithAndroidDeviceIDRequest request;
  request.AndroidDeviceId = deviceId;
  request.AndroidDevice = deviceModel;
  request.OS = os;
  // Passed on as given; with false, the server decides what a device without an account gets, and
  // a refusal arrives through `fail`.
  request.CreateAccount = createAccount;
  Login("/Client/LoginWithAndroidDeviceID", std::move(request), info, std::move(ok), std::move(fail),
        std::move(customData));
}

void BackendClient::LoginWithPlatformAccount(const std::string& serverAuthCode, bool createAccount,
                                             const InfoRequestParameters& info, LoginCallback ok, ErrorCallback fail,
                                             Json customData) {
  LoginWithPlatformAccountRequest request;
  request.ServerAuthCode = serverAuthCode;
  request.CreateAccount = createAccount;
  Login("/Client/LoginWithPlatformAccount", std::move(request), info, std::move(ok), std::move(fail),
        std::move(customData));
}

void BackendClient::LoginWithCustomID(const std::string& customId, bool createAccount,
                                      const InfoRequestParameters& info, LoginCallback ok, ErrorCallback fail,
                                      Json customData) {
  LoginWithCustomIDRequest request;
  request.CustomId = customId;
  request.CreateAccount = createAccount;
  Login("/Client/LoginWithCustomID", std::move(request), info, std::move(ok), std::move(fail), std::move(customData));
}

void BackendClient::LinkAndroidDeviceID(const std::string& deviceId, const std::string& deviceModel,
                                        const std::string& os, bool forceLink, std::function<void()> ok,
                                        ErrorCallback fail) {
  LinkAndroidDeviceIDRequest request;
  request.AndroidDeviceId = deviceId;
  request.AndroidDevice = deviceModel;
  request.OS = os;
  request.ForceLink = forceLink;
  // Uses the session ticket, so a login has to come first. The reply's content is not read: a 200
  // with a `data` object is enough to call `ok`.
  Post("/Client/LinkAndroidDeviceID", Engine::Fields::ToJson(request), false,
       [ok = std::move(ok)](const Json&) {
         if (ok) ok();
         return std::string();
       },
       std::move(fail), nullptr);
}

void BackendClient::GetUserData(const std::vector<std::string>& keys, DataCallback ok, ErrorCallback fail) {
  // An empty key list is sent as an empty array, not left out.
  Post("/Client/GetUserData", Json{{"Keys", keys}}, false,
       [ok = std::move(ok)](const Json& data) {
         std::map<std::string, UserDataRecord> records;
         std::string fault = ReadData(data, records);
         // The callback gets the records only if the whole reply was readable; with a fault the
         // partly filled map is dropped and Post reports the error.
         if (fault.empty() && ok) ok(records);
         return fault;
       },
       std::move(fail), nullptr);
}

// Works like GetUserData and shares its reader; only the endpoint differs, so a change to one
// usually belongs in the other too.
void BackendClient::GetUserReadOnlyData(const std::vector<std::string>& keys, DataCallback ok, ErrorCallback fail) {
  Post("/Client/GetUserReadOnlyData", Json{{"Keys", keys}}, false,
       [ok = std::move(ok)](const Json& data) {
         std::map<std::string, UserDataRecord> records;
         std::string fault = ReadData(data, records);
         if (fault.empty() && ok) ok(records);
         return fault;
       },
       std::move(fail), nullptr);
}

void BackendClient::UpdateUserData(const std::map<std::string, std::optional<std::string>>& changes,
                                   std::function<void()> ok, ErrorCallback fail) {
  // Starts as an object so that an empty set of changes is sent as {} and not as null.
  Json data = Json::object();
  // A value of nullopt is sent as JSON null, which is distinct from an empty string: {"a":
  // nullopt, "b": ""} becomes {"a":null,"b":""}.
  for (const auto& [key, value] : changes) data[key] = value ? Json(*value) : Json(nullptr);
  Post("/Client/UpdateUserData", Json{{"Data", std::move(data)}}, false,
       [ok = std::move(ok)](const Json&) {
         if (ok) ok();
         return std::string();
       },
       std::move(fail), nullptr);
}

void BackendClient::GetTitleData(const std::vector<std::string>& keys,
                                 std::function<void(const std::map<std::string, std::string>&)> ok,
                                 ErrorCallback fail) {
  Post("/Client/GetTitleData", Json{{"Keys", keys}}, false,
       [ok = std::move(ok)](const Json& data) {
         std::map<std::string, std::string> out;
         std::string fault = ReadTitleData(data, out);
         if (fault.empty() && ok) ok(out);
         return fault;
       },
       std::move(fail), nullptr);
}

void BackendClient::ExecuteCloudScript(const std::string& functionName, Json functionParameter,
                                       std::optional<int> specificRevision,
                                       std::optional<bool> generatePlayStreamEvent,
                                       std::function<void(const ExecuteScriptResult&)> ok, ErrorCallback fail) {
  Json body{{"FunctionName", functionName}, {"FunctionParameter", std::move(functionParameter)}};
  // The two revision members go together. Without a revision neither is sent, and the choice is
  // left to the server.
  if (specificRevision) {
    body["RevisionSelection"] = "Specific";
    body["SpecificRevision"] = *specificRevision;
  }
  // An unset option leaves the member out, which is not the same as sending false.
  if (generatePlayStreamEvent) body["GeneratePlayStreamEvent"] = *generatePlayStreamEvent;
  Post("/Client/ExecuteCloudScript", std::move(body), false,
       [ok = std::move(ok)](const Json& data) {
         ExecuteScriptResult result;
         std::string fault = ReadScript(data, result);
         if (fault.empty() && ok) ok(result);
         return fault;
       },
       std::move(fail), nullptr);
}

void BackendClient::ExecuteEntityFunction(const EntityKey& entity, const std::string& functionName,
                                          Json functionParameter, std::optional<bool> generatePlayStreamEvent,
                                          std::function<void(const ExecuteScriptResult&)> ok, ErrorCallback fail) {
  // Names the entity the function runs for explicitly; it is taken from the argument and not from
  // the stored session.
  Json body{{"Entity", Json{{"Id", entity.Id}, {"Type", entity.Type}}},
            {"FunctionName", functionName},
            {"FunctionParameter", std::move(functionParameter)}};
  if (generatePlayStreamEvent) body["GeneratePlayStreamEvent"] = *generatePlayStreamEvent;
  // The `true` selects the entity token in place of the session ticket. The reply has the same
  // form as a cloud script's, so ReadScript serves both.
  Post("/CloudScript/ExecuteFunction", std::move(body), true,
       [ok = std::move(ok)](const Json& data) {
         ExecuteScriptResult result;
         std::string fault = ReadScript(data, result);
         if (fault.empty() && ok) ok(result);
         return fault;
       },
       std::move(fail), nullptr);
}

// The general way in for endpoints without a method of their own. It sends the session ticket and
// hands over the raw `data` object, so checking its members is up to the caller, whose faults
// cannot come back through `fail`.
void BackendClient::Call(const std::string& endpoint, Json body, std::function<void(const Json& data)> ok,
                         ErrorCallback fail, Json customData) {
  Post(endpoint, std::move(body), false,
       [ok = std::move(ok)](const Json& data) {
         if (ok) ok(data);
         return std::string();
       },
       std::move(fail), std::move(customData));
}

}  // namespace Backend
