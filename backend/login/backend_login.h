#pragma once
// BackendLogin: signs the player in to the backend, with the device
// identifier or with the platform account, and asks for the combined player
// information in the same request. Each attempt carries a 10-character token
// and is watched for 15 s (a silent attempt is abandoned and a new one
// started, without limit); failed replies are retried at once, and the
// seventh tells the player to reconnect.
#include <string>

#include <nlohmann/json.hpp>

#include "backend/backend_client.h"
#include "engine/core/routine.h"
#include "toolkit/singleton.h"

namespace Backend {

class BackendLogin final : public Scripts::Orrindale::Singleton<BackendLogin> {
 public:
  static constexpr std::string_view StaticTypeName = "BackendLogin";
  std::string_view TypeName() const override { return StaticTypeName; }

  static constexpr const char* LoginMethod = "PlayFabLoginMethod";
  static constexpr const char* SocialLoginMethod = "SOCIAL";
  static constexpr const char* DeviceIdLoginMethod = "DEVICEID";
  static constexpr const char* DeviceLinked = "PlayFabDeviceIdLinked";
  static constexpr const char* GlobalSaveDataKey = "Global_Data";
  static constexpr int MaxFailedAttempts = 7;

  float LoginTimeoutThreshold = 15;
  std::string BackendId;
  std::string SessionTicket;
  std::string LoginAttemptToken;
  int ConfigVersion = 0;
  bool AuthenticationInProgress = false;
  nlohmann::json PlayerInfo = nlohmann::json::object();
  bool ForceDebugConfigs = false;
  static inline EntityKey AuthenticationContext;
  // The backend title id this build is configured with.
  std::string ConfiguredTitleId = "VIDHOUSE";

  void Initialize();
  void Authenticate();
  void TimeoutWatcher(const std::string& currentAttemptToken);
  static const std::string& GetDeviceID();
  void AndroidDeviceLogin();
  void GoogleLogin();
  static InfoRequestParameters GenerateInfoRequest();
  bool AccountLinked() const;

  void OnGoogleLoginSuccess(const LoginResult& result);
  void OnAppleLoginSuccess(const LoginResult& result);
  void OnBackendLoginSuccess(const LoginResult& result);
  void OnBackendLoginFailed(const BackendError& error);

  int FailedAttempts() const { return attempts; }
  // True after the last allowed failure: no more attempts; the player must restart.
  bool GaveUp() const { return gaveUp; }

  // What the call layer reads (empty / 0 / false without a login service).
  static std::string SessionTicketValue();
  static std::string BackendIdValue();
  static int ConfigVersionValue();
  static bool ForceDebugConfigsValue();
  static EntityKey AuthenticationContextEntity() { return AuthenticationContext; }

 private:
  Engine::Routine WatchAttempt(std::string token);
  Engine::Routine WaitForSocialLogin();
  void LinkDevice();

  int attempts = 0;
  bool gaveUp = false;
};

}  // namespace Backend
