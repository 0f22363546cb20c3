/*
 * Runs sign-in as a series of attempts until one succeeds or the failure limit is reached.
 * Authenticate gives each attempt a new token and a watcher, then chooses the recovery, platform
 * or device route. The replies of all routes end in OnBackendLoginSuccess or OnBackendLoginFailed,
 * and a failure or a silent attempt leads back to Authenticate. The flags signedIn and gaveUp are
 * final states that both handlers test first, while LoginAttemptToken tells the current attempt
 * from older ones.
 */
#include "backend/login/backend_login.h"

#include <algorithm>
#include <cctype>

#include "backend/call_layer/call_layer_hooks.h"
#include "backend/call_layer/guid.h"
#include "backend/login/social_login.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/player_prefs.h"
#include "engine/core/time.h"
#include "services/sign_in/platform_sign_in.h"

namespace Backend {

void BackendLogin::Initialize() {
  // A title id set earlier wins over the configured one. This comes before Authenticate, which may
  // send a request at once.
  if (BackendClient::TitleId().empty()) BackendClient::SetTitleId(ConfiguredTitleId);
  Authenticate();
}

const std::string& BackendLogin::GetDeviceID() { return Engine::Device::Id(); }

// Compares ids instead of keeping a yes/no flag, so a link recorded for a different device id does
// not count.
bool BackendLogin::AccountLinked() const { return Engine::PlayerPrefs::GetString(DeviceLinked) == GetDeviceID(); }

InfoRequestParameters BackendLogin::GenerateInfoRequest() {
  InfoRequestParameters info;
  info.GetTitleData = true;
  info.TitleDataKeys = {"YoutubeStats", "DeployingVersion", "ConfigVersion", "_DEPLOYING_ConfigVersion",
                        "_STAGED_ConfigVersion"};
  info.GetUserAccountInfo = true;
  info.GetUserData = true;
  info.UserDataKeys = {GlobalSaveDataKey};
  info.GetUserReadOnlyData = true;
  info.GetPlayerProfile = true;
  info.ProfileConstraints.ShowLocations = true;
  info.ProfileConstraints.ShowDisplayName = true;
  // OnBackendLoginSuccess looks through the tags for the one that forces debug configs, so they
  // have to be requested here.
  info.ProfileConstraints.ShowTags = true;
  return info;
}

void BackendLogin::Authenticate() {
  if (gaveUp) return;
  AuthenticationInProgress = true;
  // Replaced before anything is sent: from here on, failures carrying the old token are ignored
  // and the old attempt's watcher ends without retrying.
  LoginAttemptToken = NewGuid().substr(0, 10);
  TimeoutWatcher(LoginAttemptToken);

  // Recovery goes first because the stored login method and link were lost with the preferences.
  // It is repeated on each attempt until recoveryTried is set.
  if (!recoveryTried && !Engine::PlayerPrefs::SetAsideFile().empty()) {
    RecoverThroughDevice();
    return;
  }
  std::string method = Engine::PlayerPrefs::GetString(LoginMethod);
  SocialLogin* social = SocialLogin::Instance();
  const bool signedIn = social && social->LoggedIn;
  // With no stored method, an existing platform sign-in is used; otherwise the device id is.
  if (method.empty() && signedIn) method = SocialLoginMethod;
  if (method == SocialLoginMethod) {
    if (signedIn) {
      GoogleLogin();
      return;
    }
    // A stored platform method without a platform sign-in has two outcomes: an unlinked device
    // waits for the sign-in, while a linked one falls through to the device login, since its id
    // already leads to an account.
    if (!AccountLinked()) {
      StartRoutine(WaitForSocialLogin());
      return;
    }
  }
  AndroidDeviceLogin();
}

Engine::Routine BackendLogin::WaitForSocialLogin() {
  for (;;) {
    SocialLogin* social = SocialLogin::Instance();
    if (social && social->LoggedIn) {
      GoogleLogin();
      co_return;
    }
    // Restarts a sign-in that has ended. LoggingIn is true from construction, so this does not
    // start the first one. The first argument skips the platform configuration.
    if (social && !social->LoggingIn) social->Initialize(true, false, nullptr);
    co_await Engine::Wait::NextFrame();
  }
}

void BackendLogin::TimeoutWatcher(const std::string& currentAttemptToken) {
  StartRoutine(WatchAttempt(currentAttemptToken));
}

// Takes the token by value: the routine outlives the call, and LoginAttemptToken may have changed
// by the time it resumes.
Engine::Routine BackendLogin::WatchAttempt(std::string token) {
  const double started = Engine::Time::TimeSinceStart();
  while (!signedIn && Engine::Time::TimeSinceStart() - started < LoginTimeoutThreshold) {
    co_await Engine::Wait::NextFrame();
  }
  // A different token means a newer attempt with its own watcher has taken over, so retrying here
  // would start a second chain.
  if (!signedIn && token == LoginAttemptToken && !gaveUp) {
    Engine::Log::Warning(fmt::format("Login attempt {} timed out after {} seconds; trying again", token,
                                     Engine::Time::TimeSinceStart() - started));
    Authenticate();
  }
}

void BackendLogin::AndroidDeviceLogin() {
  // Stored before the reply, so a retry after a failure stays with the device id.
  Engine::PlayerPrefs::SetString(LoginMethod, DeviceIdLoginMethod);
  // The reply can arrive after this object is gone; the handle then yields null and the reply is
  // dropped.
  Engine::Handle<BackendLogin> self(this);
  BackendClient::LoginWithAndroidDeviceID(
      GetDeviceID(), Engine::Device::Model(), Engine::Device::OperatingSystem(), true, GenerateInfoRequest(),
      [self](const LoginResult& result) {
        if (BackendLogin* login = self.Get()) login->OnBackendLoginSuccess(result);
      },
      [self](const BackendError& error) {
        if (BackendLogin* login = self.Get()) login->OnBackendLoginFailed(error);
      },
      LoginAttemptToken);
}

// Must not create an account: the AccountNotFound reply is how OnBackendLoginFailed learns that
// there is nothing to restore.
void BackendLogin::RecoverThroughDevice() {
  recovering = true;
  Engine::Handle<BackendLogin> self(this);
  BackendClient::LoginWithAndroidDeviceID(
      GetDeviceID(), Engine::Device::Model(), Engine::Device::OperatingSystem(), /*createAccount=*/false,
      GenerateInfoRequest(),
      [self](const LoginResult& result) {
        BackendLogin* login = self.Get();
        if (!login) return;
        // From now on this device signs in by its id, as the restored account expects.
        Engine::PlayerPrefs::SetString(LoginMethod, DeviceIdLoginMethod);
        // The account was just reached through this id, so AccountLinked should hold from now on.
        Engine::PlayerPrefs::SetString(DeviceLinked, GetDeviceID());
        Engine::Log::Debug("Restored the account through this device's id");
        login->recovering = false;
        login->recoveryTried = true;
        login->OnBackendLoginSuccess(result);
      },
      [self](const BackendError& error) {
        if (BackendLogin* login = self.Get()) login->OnBackendLoginFailed(error);
      },
      LoginAttemptToken);
}

void BackendLogin::GoogleLogin() {
  Engine::PlayerPrefs::SetString(LoginMethod, SocialLoginMethod);
  const std::string code = Services::PlatformSignIn::Current().GetServerAuthCode();
  Engine::Handle<BackendLogin> self(this);
  BackendClient::LoginWithPlatformAccount(
      code, true, GenerateInfoRequest(),
      [self](const LoginResult& result) {
        if (BackendLogin* login = self.Get()) login->OnGoogleLoginSuccess(result);
      },
      [self](const BackendError& error) {
        if (BackendLogin* login = self.Get()) login->OnBackendLoginFailed(error);
      },
      LoginAttemptToken);
}

// The callbacks capture no `this`, so they may outlive the object. The link is recorded only on
// success; after an error AccountLinked stays false and a later platform login links again.
void BackendLogin::LinkDevice() {
  const std::string deviceId = GetDeviceID();
  BackendClient::LinkAndroidDeviceID(
      deviceId, Engine::Device::Model(), Engine::Device::OperatingSystem(), true,
      [deviceId] { Engine::PlayerPrefs::SetString(DeviceLinked, deviceId); },
      [](const BackendError& error) { Engine::Log::Error("Device Id Link Error: " + error.GenerateErrorReport()); });
}

void BackendLogin::OnGoogleLoginSuccess(const LoginResult& result) {
  Engine::Log::Debug("Google Play Login Success!");
  if (!AccountLinked()) LinkDevice();
  OnBackendLoginSuccess(result);
}

void BackendLogin::OnAppleLoginSuccess(const LoginResult& result) {
  Engine::Log::Debug("Game Center Login Success!");
  if (!AccountLinked()) LinkDevice();
  OnBackendLoginSuccess(result);
}

void BackendLogin::OnBackendLoginSuccess(const LoginResult& result) {
  // A late answer to an older attempt, after one already succeeded (the
  // client has already moved the session record to its newer ticket).
  if (signedIn) return;
  // After the last failure the player has been told to restart; nothing changes that.
  if (gaveUp) return;
  Engine::Log::Info("Backend login succeeded: " + result.PlayerId);
  // Also ends the watcher's loop, so no further attempt is started.
  signedIn = true;
  AuthenticationInProgress = false;
  Session& session = BackendClient::EditSession();
  session.PlayerId = result.PlayerId;
  session.SessionTicket = result.SessionTicket;
  session.Entity = result.Entity;
  session.EntityToken = result.EntityToken;
  session.PlayerInfo = result.InfoResultPayload;
  if (auto tags = result.ProfileTags()) {
    for (std::string tag : *tags) {
      // Works on a copy of the tag. The unsigned char parameter matters, as tolower is undefined
      // for negative char values.
      std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
      // A substring match, so a tag with a prefix such as "x.ForceDebugConfig" counts too.
      if (tag.find("forcedebugconfig") != std::string::npos) session.ForceDebugConfigs = true;
    }
  }
}

void BackendLogin::OnBackendLoginFailed(const BackendError& error) {
  if (signedIn || gaveUp) return;
  // Drops late failures of older attempts before they can clear `recovering` or add to the count.
  // The request's token comes back as CustomData.
  if (!error.CustomData.is_string() || error.CustomData.get<std::string>() != LoginAttemptToken) return;
  if (error.TimedOut) {
    // No answer is a silent attempt, not a failure: the watcher tries again
    // after its own wait, and the attempt does not count toward the limit.
    Engine::Log::Warning("Login attempt " + LoginAttemptToken + " got no answer in time: " + error.ErrorMessage);
    return;
  }
  if (recovering && error.Error == BackendErrorCode::AccountNotFound) {
    // No account holds this device: nothing to restore, so the usual sign-in.
    Engine::Log::Debug("No account holds this device's id; signing in as usual");
    recovering = false;
    // Set before Authenticate, which would otherwise choose recovery again. This reply does not
    // count as a failure.
    recoveryTried = true;
    Authenticate();
    return;
  }
  // recoveryTried stays false, so the retry is another recovery: an ordinary error does not prove
  // that no account exists, and the usual login could create a new one.
  recovering = false;
  Engine::Log::Error("Backend login failed (attempt " + LoginAttemptToken + "): " + error.ToJson().dump());
  ++attempts;
  // Failures one to six retry at once; the seventh makes the count 7 and falls through.
  if (attempts < MaxFailedAttempts) {
    Authenticate();
    return;
  }
  // The last failure: no further attempt (not even by the watcher), one pop-up.
  gaveUp = true;
  Hooks().ShowPopUpWithReport("Connection Error",
                              "Could not connect to our servers. Please ensure you're connected to the internet and try again.",
                              "Restart", "login-fail", [] { Hooks().QuitApplication(); });
}

}  // namespace Backend
