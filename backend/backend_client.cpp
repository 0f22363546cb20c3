#include "backend/backend_client.h"

#include <fmt/format.h>

#include "engine/net/http_client.h"

namespace Backend {
namespace {

struct ClientState {
  std::string BaseUrl;
  std::string TitleId;
  double TimeoutSeconds = 10;
  std::string SessionTicket;
  std::string EntityToken;
  EntityKey Entity;
};

ClientState& State() {
  static ClientState state;
  return state;
}

BackendError ErrorFromReply(const std::string& endpoint, const Engine::Net::HttpResult& reply, const Json& customData) {
  BackendError error;
  error.ApiEndpoint = endpoint;
  error.CustomData = customData;
  if (reply.NetworkError) {
    error.Error = BackendErrorCode::NetworkError;
    error.ErrorName = "NetworkError";
    error.ErrorMessage = reply.Error;
    return error;
  }
  error.HttpCode = reply.Status;
  Json body = Json::parse(reply.Body, nullptr, false);
  if (body.is_object()) {
    error.HttpStatus = body.value("status", std::string());
    error.ErrorName = body.value("error", std::string());
    error.Error = static_cast<BackendErrorCode>(body.value("errorCode", static_cast<int>(BackendErrorCode::BadReply)));
    error.ErrorMessage = body.value("errorMessage", std::string());
  } else {
    error.Error = BackendErrorCode::BadReply;
    error.ErrorName = "BadReply";
    error.ErrorMessage = fmt::format("HTTP {} with an unreadable body", reply.Status);
  }
  return error;
}

// One request, with the ticket or entity token as the endpoint needs.
void Post(const std::string& endpoint, Json body, bool entityAuth, std::function<void(const Json& data)> ok,
          BackendClient::ErrorCallback fail, Json customData) {
  ClientState& s = State();
  Engine::Net::HttpRequest request;
  request.Url = s.BaseUrl + endpoint;
  request.Body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  request.TimeoutSeconds = s.TimeoutSeconds;
  if (entityAuth) {
    if (!s.EntityToken.empty()) request.Headers.emplace_back("X-EntityToken", s.EntityToken);
  } else if (!s.SessionTicket.empty()) {
    request.Headers.emplace_back("X-Authorization", s.SessionTicket);
  }
  Engine::Net::HttpClient::Send(
      std::move(request), [endpoint, ok = std::move(ok), fail = std::move(fail),
                           customData = std::move(customData)](Engine::Net::HttpResult reply) {
        if (!reply.NetworkError && reply.Status == 200) {
          Json parsed = Json::parse(reply.Body, nullptr, false);
          if (parsed.is_object() && parsed.contains("data") && parsed["data"].is_object()) {
            if (ok) ok(parsed["data"]);
            return;
          }
        }
        if (fail) fail(ErrorFromReply(endpoint, reply, customData));
      });
}

LoginResult ReadLogin(const Json& data) {
  LoginResult r;
  r.PlayerId = data.value("PlayerId", std::string());
  r.SessionTicket = data.value("SessionTicket", std::string());
  r.NewlyCreated = data.value("NewlyCreated", false);
  if (auto token = data.find("EntityToken"); token != data.end() && token->is_object()) {
    r.EntityToken = token->value("EntityToken", std::string());
    if (auto entity = token->find("Entity"); entity != token->end() && entity->is_object()) {
      r.Entity.Id = entity->value("Id", std::string());
      r.Entity.Type = entity->value("Type", std::string());
    }
  }
  if (auto info = data.find("InfoResultPayload"); info != data.end() && info->is_object()) r.InfoResultPayload = *info;
  return r;
}

void Login(const std::string& endpoint, Json body, const InfoRequestParameters& info, BackendClient::LoginCallback ok,
           BackendClient::ErrorCallback fail, Json customData) {
  body["TitleId"] = State().TitleId;
  body["InfoRequestParameters"] = info.ToJson();
  Post(endpoint, std::move(body), false,
       [ok = std::move(ok), fail, endpoint, customData](const Json& data) {
         LoginResult result = ReadLogin(data);
         if (result.PlayerId.empty() || result.SessionTicket.empty()) {
           BackendError error;
           error.Error = BackendErrorCode::BadReply;
           error.ErrorName = "BadReply";
           error.ErrorMessage = "The login reply has no player or session";
           error.ApiEndpoint = endpoint;
           error.CustomData = customData;
           if (fail) fail(error);
           return;
         }
         ClientState& s = State();
         s.SessionTicket = result.SessionTicket;
         s.EntityToken = result.EntityToken;
         s.Entity = result.Entity;
         if (ok) ok(result);
       },
       std::move(fail), std::move(customData));
}

std::map<std::string, UserDataRecord> ReadData(const Json& data) {
  std::map<std::string, UserDataRecord> out;
  auto d = data.find("Data");
  if (d == data.end() || !d->is_object()) return out;
  for (const auto& [key, value] : d->items()) {
    if (!value.is_object()) continue;
    out[key] = UserDataRecord{value.value("Value", std::string()), value.value("LastUpdated", std::string())};
  }
  return out;
}

ExecuteScriptResult ReadScript(const Json& data) {
  ExecuteScriptResult r;
  r.FunctionName = data.value("FunctionName", std::string());
  if (auto f = data.find("FunctionResult"); f != data.end()) r.FunctionResult = *f;
  if (auto logs = data.find("Logs"); logs != data.end() && logs->is_array()) {
    for (const auto& line : *logs) {
      if (line.is_object()) r.LogMessages.push_back(line.value("Message", std::string()));
    }
  }
  if (auto e = data.find("Error"); e != data.end() && e->is_object()) {
    r.Error = ScriptError{e->value("Error", std::string()), e->value("Message", std::string()),
                          e->value("StackTrace", std::string())};
  }
  return r;
}

}  // namespace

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

std::optional<std::vector<std::string>> LoginResult::ProfileTags() const {
  auto profile = InfoResultPayload.find("PlayerProfile");
  if (profile == InfoResultPayload.end() || !profile->is_object()) return std::nullopt;
  std::vector<std::string> tags;
  if (auto t = profile->find("Tags"); t != profile->end() && t->is_array()) {
    for (const auto& tag : *t) {
      if (tag.is_object()) tags.push_back(tag.value("TagValue", std::string()));
    }
  }
  return tags;
}

Json InfoRequestParameters::ToJson() const {
  return Json{{"GetUserAccountInfo", GetUserAccountInfo},
              {"GetTitleData", GetTitleData},
              {"TitleDataKeys", TitleDataKeys},
              {"GetUserData", GetUserData},
              {"UserDataKeys", UserDataKeys},
              {"GetUserReadOnlyData", GetUserReadOnlyData},
              {"UserReadOnlyDataKeys", UserReadOnlyDataKeys},
              {"GetPlayerProfile", GetPlayerProfile},
              {"ProfileConstraints",
               Json{{"ShowDisplayName", ShowDisplayName}, {"ShowLocations", ShowLocations}, {"ShowTags", ShowTags}}}};
}

void BackendClient::SetBaseUrl(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  State().BaseUrl = std::move(url);
}
const std::string& BackendClient::BaseUrl() { return State().BaseUrl; }
void BackendClient::SetTitleId(std::string titleId) { State().TitleId = std::move(titleId); }
const std::string& BackendClient::TitleId() { return State().TitleId; }
void BackendClient::SetTimeoutSeconds(double seconds) { State().TimeoutSeconds = seconds > 0 ? seconds : 10; }
double BackendClient::TimeoutSeconds() { return State().TimeoutSeconds; }
const std::string& BackendClient::SessionTicket() { return State().SessionTicket; }
const EntityKey& BackendClient::Entity() { return State().Entity; }

void BackendClient::ClearSession() {
  State().SessionTicket.clear();
  State().EntityToken.clear();
  State().Entity = {};
}

void BackendClient::LoginWithAndroidDeviceID(const std::string& deviceId, const std::string& deviceModel,
                                             const std::string& os, bool createAccount,
                                             const InfoRequestParameters& info, LoginCallback ok, ErrorCallback fail,
                                             Json customData) {
  Login("/Client/LoginWithAndroidDeviceID",
        Json{{"AndroidDeviceId", deviceId}, {"AndroidDevice", deviceModel}, {"OS", os}, {"CreateAccount", createAccount}},
        info, std::move(ok), std::move(fail), std::move(customData));
}

void BackendClient::LoginWithPlatformAccount(const std::string& serverAuthCode, bool createAccount,
                                             const InfoRequestParameters& info, LoginCallback ok, ErrorCallback fail,
                                             Json customData) {
  Login("/Client/LoginWithPlatformAccount", Json{{"ServerAuthCode", serverAuthCode}, {"CreateAccount", createAccount}},
        info, std::move(ok), std::move(fail), std::move(customData));
}

void BackendClient::LoginWithCustomID(const std::string& customId, bool createAccount,
                                      const InfoRequestParameters& info, LoginCallback ok, ErrorCallback fail,
                                      Json customData) {
  Login("/Client/LoginWithCustomID", Json{{"CustomId", customId}, {"CreateAccount", createAccount}}, info,
        std::move(ok), std::move(fail), std::move(customData));
}

void BackendClient::LinkAndroidDeviceID(const std::string& deviceId, const std::string& deviceModel,
                                        const std::string& os, bool forceLink, std::function<void()> ok,
                                        ErrorCallback fail) {
  Post("/Client/LinkAndroidDeviceID",
       Json{{"AndroidDeviceId", deviceId}, {"AndroidDevice", deviceModel}, {"OS", os}, {"ForceLink", forceLink}}, false,
       [ok = std::move(ok)](const Json&) {
         if (ok) ok();
       },
       std::move(fail), nullptr);
}

void BackendClient::GetUserData(const std::vector<std::string>& keys, DataCallback ok, ErrorCallback fail) {
  Post("/Client/GetUserData", Json{{"Keys", keys}}, false,
       [ok = std::move(ok)](const Json& data) {
         if (ok) ok(ReadData(data));
       },
       std::move(fail), nullptr);
}

void BackendClient::GetUserReadOnlyData(const std::vector<std::string>& keys, DataCallback ok, ErrorCallback fail) {
  Post("/Client/GetUserReadOnlyData", Json{{"Keys", keys}}, false,
       [ok = std::move(ok)](const Json& data) {
         if (ok) ok(ReadData(data));
       },
       std::move(fail), nullptr);
}

void BackendClient::UpdateUserData(const std::map<std::string, std::optional<std::string>>& changes,
                                   std::function<void()> ok, ErrorCallback fail) {
  Json data = Json::object();
  for (const auto& [key, value] : changes) data[key] = value ? Json(*value) : Json(nullptr);
  Post("/Client/UpdateUserData", Json{{"Data", std::move(data)}}, false,
       [ok = std::move(ok)](const Json&) {
         if (ok) ok();
       },
       std::move(fail), nullptr);
}

void BackendClient::GetTitleData(const std::vector<std::string>& keys,
                                 std::function<void(const std::map<std::string, std::string>&)> ok,
                                 ErrorCallback fail) {
  Post("/Client/GetTitleData", Json{{"Keys", keys}}, false,
       [ok = std::move(ok)](const Json& data) {
         std::map<std::string, std::string> out;
         if (auto d = data.find("Data"); d != data.end() && d->is_object()) {
           for (const auto& [key, value] : d->items()) {
             if (value.is_string()) out[key] = value.get<std::string>();
           }
         }
         if (ok) ok(out);
       },
       std::move(fail), nullptr);
}

void BackendClient::ExecuteCloudScript(const std::string& functionName, Json functionParameter,
                                       std::optional<int> specificRevision,
                                       std::optional<bool> generatePlayStreamEvent,
                                       std::function<void(const ExecuteScriptResult&)> ok, ErrorCallback fail) {
  Json body{{"FunctionName", functionName}, {"FunctionParameter", std::move(functionParameter)}};
  if (specificRevision) {
    body["RevisionSelection"] = "Specific";
    body["SpecificRevision"] = *specificRevision;
  }
  if (generatePlayStreamEvent) body["GeneratePlayStreamEvent"] = *generatePlayStreamEvent;
  Post("/Client/ExecuteCloudScript", std::move(body), false,
       [ok = std::move(ok)](const Json& data) {
         if (ok) ok(ReadScript(data));
       },
       std::move(fail), nullptr);
}

void BackendClient::ExecuteEntityFunction(const EntityKey& entity, const std::string& functionName,
                                          Json functionParameter, std::optional<bool> generatePlayStreamEvent,
                                          std::function<void(const ExecuteScriptResult&)> ok, ErrorCallback fail) {
  Json body{{"Entity", Json{{"Id", entity.Id}, {"Type", entity.Type}}},
            {"FunctionName", functionName},
            {"FunctionParameter", std::move(functionParameter)}};
  if (generatePlayStreamEvent) body["GeneratePlayStreamEvent"] = *generatePlayStreamEvent;
  Post("/CloudScript/ExecuteFunction", std::move(body), true,
       [ok = std::move(ok)](const Json& data) {
         if (ok) ok(ReadScript(data));
       },
       std::move(fail), nullptr);
}

void BackendClient::Call(const std::string& endpoint, Json body, std::function<void(const Json& data)> ok,
                         ErrorCallback fail, Json customData) {
  Post(endpoint, std::move(body), false, std::move(ok), std::move(fail), std::move(customData));
}

}  // namespace Backend
