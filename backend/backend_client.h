#pragma once
// The game's client for the backend's requests (logins, player and title
// data, server scripts, ...). Each call returns at once; its success or error
// callback runs on the main thread. After a login succeeds the client keeps
// the session record and sends its ticket or entity token with later requests.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/backend_errors.h"
#include "backend/call_layer/server_script_request.h"
#include "backend/session.h"
#include "backend/wire/client_wire.h"
#include "backend/wire/login_wire.h"

namespace Backend {

using Json = nlohmann::json;

struct BackendError {
  int HttpCode = 0;               // 0 when no answer came
  std::string HttpStatus;
  BackendErrorCode Error = BackendErrorCode::None;
  std::string ErrorName;          // "NotAuthenticated", "NetworkError", ...
  std::string ErrorMessage;
  std::string ApiEndpoint;        // "/Client/LoginWithAndroidDeviceID"
  Json CustomData;                // what the caller passed with the request
  bool TimedOut = false;          // no answer within the request's time-out

  // The full report: endpoint, code, name and message on one line each.
  std::string GenerateErrorReport() const;
  Json ToJson() const;
};

struct LoginResult {
  std::string PlayerId;
  std::string SessionTicket;
  bool NewlyCreated = false;
  EntityKey Entity;
  std::string EntityToken;
  Json InfoResultPayload = Json::object();  // the combined player information

  // The profile's tag values, when the payload has a profile.
  std::optional<std::vector<std::string>> ProfileTags() const;
};

class BackendClient {
 public:
  using ErrorCallback = std::function<void(const BackendError&)>;
  using LoginCallback = std::function<void(const LoginResult&)>;

  static void SetBaseUrl(std::string url);
  static const std::string& BaseUrl();
  static void SetTitleId(std::string titleId);
  static const std::string& TitleId();
  // Every request gives up after this long and reports a network error.
  static constexpr double DefaultTimeoutSeconds = 10;
  static void SetTimeoutSeconds(double seconds);
  static double TimeoutSeconds();

  // The signed-in player (see backend/session.h). A login reply replaces the
  // player, ticket, entity and player information together.
  static const Session& CurrentSession();
  static Session& EditSession();
  static void ClearSession();

  static void LoginWithAndroidDeviceID(const std::string& deviceId, const std::string& deviceModel,
                                       const std::string& os, bool createAccount, const InfoRequestParameters& info,
                                       LoginCallback ok, ErrorCallback fail, Json customData = nullptr);
  static void LoginWithPlatformAccount(const std::string& serverAuthCode, bool createAccount,
                                       const InfoRequestParameters& info, LoginCallback ok, ErrorCallback fail,
                                       Json customData = nullptr);
  static void LoginWithCustomID(const std::string& customId, bool createAccount, const InfoRequestParameters& info,
                                LoginCallback ok, ErrorCallback fail, Json customData = nullptr);
  static void LinkAndroidDeviceID(const std::string& deviceId, const std::string& deviceModel, const std::string& os,
                                  bool forceLink, std::function<void()> ok, ErrorCallback fail);

  using DataCallback = std::function<void(const std::map<std::string, UserDataRecord>&)>;
  // Empty `keys`: every key.
  static void GetUserData(const std::vector<std::string>& keys, DataCallback ok, ErrorCallback fail);
  static void GetUserReadOnlyData(const std::vector<std::string>& keys, DataCallback ok, ErrorCallback fail);
  // A value sets the key, no value removes it; at most 10 keys per request.
  static void UpdateUserData(const std::map<std::string, std::optional<std::string>>& changes,
                             std::function<void()> ok, ErrorCallback fail);
  static void GetTitleData(const std::vector<std::string>& keys,
                           std::function<void(const std::map<std::string, std::string>&)> ok, ErrorCallback fail);

  // Server scripts run for the player and for an entity.
  static void ExecuteCloudScript(const std::string& functionName, Json functionParameter,
                                 std::optional<int> specificRevision, std::optional<bool> generatePlayStreamEvent,
                                 std::function<void(const ExecuteScriptResult&)> ok, ErrorCallback fail);
  static void ExecuteEntityFunction(const EntityKey& entity, const std::string& functionName, Json functionParameter,
                                    std::optional<bool> generatePlayStreamEvent,
                                    std::function<void(const ExecuteScriptResult&)> ok, ErrorCallback fail);

  // Any client request: POST <base><endpoint> with the session ticket when signed in.
  static void Call(const std::string& endpoint, Json body, std::function<void(const Json& data)> ok,
                   ErrorCallback fail, Json customData = nullptr);
};

}  // namespace Backend
