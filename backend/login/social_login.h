#pragma once
// SocialLogin: the sign-in to the platform's game service, which can yield a
// server auth code for the backend login. Every sign-in is watched for 15 s;
// a result after that is logged and ignored.
#include <functional>

#include "engine/core/routine.h"
#include "toolkit/singleton.h"

namespace Backend {

class SocialLogin final : public Scripts::Orrindale::Singleton<SocialLogin> {
 public:
  static constexpr std::string_view StaticTypeName = "SocialLogin";
  std::string_view TypeName() const override { return StaticTypeName; }

  bool LoggedIn = false;
  bool LoggingIn = true;  // also before the first Initialize
  float Timeout = 15;

  // `silent` has no effect: the sign-in is always interactive.
  void Initialize(bool authOnly, bool silent, std::function<void(bool)> finish);
  void HandleAuthentication(bool success, const std::string& message);

  bool TimedOut() const { return timedOut; }

 private:
  Engine::Routine timeout();

  bool timedOut = false;
  bool authFinished = false;
  std::function<void(bool)> onFinish;
};

}  // namespace Backend
