#pragma once
// BackendLogin: signs the player in to the backend, with the device
// identifier or with the platform account, and asks for the combined player
// information in the same request. Each attempt carries a 10-character token
// and is watched for 15 s (a silent attempt is abandoned and a new one
// started, without limit); failed replies are retried at once, and the
// seventh tells the player to reconnect.
//
// When this run's preferences had to be set aside (unreadable), the first
// attempt signs in through the device id without creating an account, so a
// player whose preferences were lost keeps their account; only when no
// account holds this device does the usual sign-in follow.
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
  std::string LoginAttemptToken;
  bool AuthenticationInProgress = false;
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

  // True once an attempt succeeded. The player, ticket and player
  // information are in the one session record, `BackendClient::CurrentSession()`.
  bool SignedIn() const { return signedIn; }

 private:
  Engine::Routine WatchAttempt(std::string token);
  Engine::Routine WaitForSocialLogin();
  void LinkDevice();
  // The device-id login that restores the account after the preferences were set aside.
  void RecoverThroughDevice();

  bool recovering = false;        // the attempt in flight is RecoverThroughDevice's
  bool recoveryTried = false;     // no account held this device: sign in as usual

  int attempts = 0;
  bool gaveUp = false;
  bool signedIn = false;
};

}  // namespace Backend
