#pragma once
// Stand-in for the outside social-network SDK: start-up with a completion
// callback and a "hide game" callback (the SDK's own screens cover the game),
// app activation and app events.
#include <functional>
#include <map>
#include <string>

#include "services/sdks/sdk_event_log.h"

namespace Orrindale::Sdk {

class SocialSdk {
 public:
  static constexpr const char* ProductName = "Social";

  static bool IsInitialized();
  // `onDone` runs on the next main-thread drain; `onHideGame(shown)` whenever
  // the SDK covers (false) or uncovers (true) the game.
  static void Initialize(std::function<void()> onDone, std::function<void(bool shown)> onHideGame);
  static void ActivateApp();
  static bool Activated();
  static void LogAppEvent(const std::string& name, const std::map<std::string, std::string>& values);
  static SdkEventLog& Sent();

  // Test knobs.
  static void SetStartFails(bool fails);
  static void SetNeverAnswers(bool never);
  static void CoverGame(bool shown);  // fires the hide-game callback
  static void Reset();
};

}  // namespace Orrindale::Sdk
