/*
 * Runs the platform sign-in and reports its outcome through a callback and two public flags.
 * Initialize sends the request and starts the timer; HandleAuthentication takes the platform's
 * answer, and timeout handles its absence. BackendLogin polls LoggedIn and LoggingIn each frame
 * while it waits.
 */
#include "backend/login/social_login.h"

#include "engine/core/log.h"
#include "services/sign_in/platform_sign_in.h"

namespace Backend {

void SocialLogin::Initialize(bool authOnly, bool /*silent*/, std::function<void(bool)> finish) {
  timedOut = false;
  LoggingIn = true;
  onFinish = std::move(finish);
  auto& platform = Services::PlatformSignIn::Current();
  // Skipped for authOnly, which relies on the platform having been configured before. The server
  // auth code requested here is what BackendLogin::GoogleLogin sends.
  if (!authOnly) {
    Services::PlatformSignInConfig config;
    config.Scopes = {"profile"};
    config.RequestServerAuthCode = true;
    config.ForceRefreshAuthCode = false;
    platform.Configure(config);
    platform.Initialize(true);
  }
  platform.Activate();
  Engine::Handle<SocialLogin> self(this);
  platform.Authenticate([self](bool success, const std::string& message) {
    if (SocialLogin* login = self.Get()) login->HandleAuthentication(success, message);
  });
  StartRoutine(timeout());
}

void SocialLogin::HandleAuthentication(bool success, const std::string& message) {
  authFinished = true;
  if (timedOut) {
    Engine::Log::Warning(fmt::format("Social finished authenticating with result {0}, but the auth has already timed out.",
                                     success ? "success" : "failure"));
    if (onFinish) onFinish(false);
    return;
  }
  if (success) {
    Engine::Log::Debug("Social login succeeded");
    // Set before the callback runs, so the callback already sees the player as signed in.
    LoggedIn = true;
    if (onFinish) onFinish(true);
  } else {
    if (onFinish) onFinish(false);
    Engine::Log::Error("Social login failed: " + message);
  }
  LoggingIn = false;
  onFinish = nullptr;
}

Engine::Routine SocialLogin::timeout() {
  co_await Engine::Wait::Seconds(Timeout);
  if (authFinished) co_return;
  Engine::Log::Warning("Failed to auth with social in the allotted time. Timeout reached.");
  timedOut = true;
  LoggingIn = false;
  if (onFinish) onFinish(false);
  // Emptied so that a late answer to this sign-in cannot report to the same caller twice.
  onFinish = nullptr;
}

}  // namespace Backend
