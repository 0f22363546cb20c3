#pragma once
// Starts the outside SDKs once the backend login has finished: analytics,
// attribution (its conversion data sets the flags every analytics event
// carries), the social network (app activation), advertising (after the
// rewarded-ad service) and the deep-link attribution SDK. The analytics and
// social SDKs hold start-up back through loading blockers until they answer.
#include <atomic>
#include <functional>
#include <string>

#include "engine/core/routine.h"
#include "toolkit/singleton.h"

namespace Scripts::SDKs {

// Filled by the game's wiring.
struct SdkCalls {
  // The rewarded-ad service's own start-up (event subscriptions, offerwall polling).
  std::function<void()> InitializeRewardedAds;
  // Game.GameReady; empty reads the game service.
  std::function<bool()> GameReady;
};

class SdkInitialization : public Orrindale::Singleton<SdkInitialization> {
 public:
  static constexpr std::string_view StaticTypeName = "SdkInitialization";
  // How long the social SDK may cover the game before the time scale is given back.
  static constexpr double CoverTimeoutSeconds = 30;

  // Flags the SDKs' answers set (possibly from a worker thread).
  std::atomic<bool> IsAnalyticsSdkReady{false};
  std::atomic<bool> AnalyticsSdkInitialized{false};
  int AnalyticsSdkAppInst = 0;
  std::string AttributionDeveloperKey;
  std::string AppleAppID;
  std::atomic<bool> IsSocialSdkReady{false};
  std::string AppleAdsAppKey;
  std::string AndroidAdsAppKey;

  static SdkCalls& Calls();

  void Initialize();
  void OnDeepLinkResolved(const std::string& link, const std::string& passThrough, bool deferred);
  void OnApplicationPause(bool paused) override;
  // True while the social SDK's hide-game callback holds the time scale at 0.
  bool GameCovered() const { return coveredSerial_ != 0; }

  // The conversion event goes out once per process, however often the game reloads.
  static void ResetForTests();

 private:
  void OnHideGame(bool shown);
  void Uncover(const char* why);
  Engine::Routine ConversionDataRoutine();
  Engine::Routine DeepLinkRoutine(std::string text);
  Engine::Routine CoverTimeout(int serial);

  int coveredSerial_ = 0;
  int nextCoverSerial_ = 1;
};

}  // namespace Scripts::SDKs
