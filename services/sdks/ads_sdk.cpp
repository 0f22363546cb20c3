/*
 * Records what the game tells the ads SDK in one static State, which the getters read back. Init
 * keeps the key but only logs how many ad units it was given.
 */
#include "services/sdks/ads_sdk.h"

#include "engine/core/log.h"

namespace Orrindale::Sdk {
namespace {

struct State {
  bool Initialized = false;
  std::string AppKey;
  bool AdaptersDebug = false;
  bool Paused = false;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

void AdsSdk::Init(const std::string& appKey, const std::vector<std::string>& adUnits) {
  S().Initialized = true;
  S().AppKey = appKey;
  Engine::Log::Debug("Ads SDK started with " + std::to_string(adUnits.size()) + " ad units");
}

void AdsSdk::SetAdaptersDebug(bool on) { S().AdaptersDebug = on; }
void AdsSdk::ValidateIntegration() { Engine::Log::Info("Ads SDK integration: stand-in, nothing to validate"); }
void AdsSdk::OnApplicationPause(bool paused) { S().Paused = paused; }
bool AdsSdk::Initialized() { return S().Initialized; }
const std::string& AdsSdk::AppKey() { return S().AppKey; }
bool AdsSdk::Paused() { return S().Paused; }
// Assigning a fresh State puts every field back to its default; a reference taken earlier from
// AppKey() stays valid and shows the cleared key.
void AdsSdk::Reset() { S() = State{}; }

}  // namespace Orrindale::Sdk
