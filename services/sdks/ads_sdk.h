#pragma once
// Stand-in for the outside advertising SDK's start-up: app key, ad units,
// the debug-build integration check and the paused state. Showing ads is the
// rewarded-ad service's own stand-in.
#include <string>
#include <vector>

namespace Orrindale::Sdk {

class AdsSdk {
 public:
  static void Init(const std::string& appKey, const std::vector<std::string>& adUnits);
  static void SetAdaptersDebug(bool on);
  static void ValidateIntegration();
  static void OnApplicationPause(bool paused);

  static bool Initialized();
  static const std::string& AppKey();
  static bool Paused();
  static void Reset();
};

}  // namespace Orrindale::Sdk
