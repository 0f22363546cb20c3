/*
 * Starts the SDKs in a fixed order and turns their callbacks into flags, log lines, pop-ups and
 * changes of the time scale. Initialize registers loading blockers on the analytics and social
 * flags, while the conversion event and the deep-link pop-up run as routines that wait until the
 * game is ready. The hide-game callback stops time under a serial number; the matching shown
 * callback, a resume or a time-out starts it again. Answers can outlive the service, so callbacks
 * reach it through a handle or look it up anew.
 */
#include "core/sdks/sdk_initialization.h"

#include <fmt/format.h>

#include "backend/analytics/attribution_callbacks.h"
#include "backend/analytics/orr_analytics.h"
#include "backend/backend_client.h"
#include "core/game.h"
#include "core/loading_blockers.h"
#include "core/neighbour_services.h"
#include "core/sdks/deep_link_text.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "services/sdks/ads_sdk.h"
#include "services/sdks/analytics_sdk.h"
#include "services/sdks/attribution_sdk.h"
#include "services/sdks/social_sdk.h"
#include "toolkit/orr_assert.h"

namespace Scripts::SDKs {
namespace {

namespace Sdk = ::Orrindale::Sdk;

// Kept outside the service, so an instance created by a reload still sees that the event went out.
std::atomic<bool> conversionEventSent{false};

bool GameReady() {
  // A hook, when set, replaces the game's own flag. With neither a hook nor a game the answer is
  // false, and the routines keep waiting.
  if (SdkInitialization::Calls().GameReady) return SdkInitialization::Calls().GameReady();
  const auto* game = Game::Instance();
  return game && game->GameReady;
}

}  // namespace

SdkCalls& SdkInitialization::Calls() {
  static SdkCalls hooks;
  return hooks;
}

void SdkInitialization::ResetForTests() { conversionEventSent = false; }

void SdkInitialization::Initialize() {
  // The lambdas below may run after the service is gone and then find this handle empty. The
  // blockers treat that as finished, so a destroyed service cannot hold up loading.
  Engine::Handle<SdkInitialization> self(this);

  // 1. Analytics.
  LoadingBlockers::RegisterLoader(std::string("Initializing ") + Sdk::AnalyticsSdk::ProductName + "...",
                                  [self] { return !self || self->IsAnalyticsSdkReady.load(); });
  Sdk::AnalyticsSdk::CheckAndFixDependencies([self](Sdk::DependencyStatus status) {
    // The answer may come on a worker thread: the service is only touched on the main one.
    Engine::MainThread::Post([self, status] {
      Engine::Log::Debug("Analytics dependency check answered");
      SdkInitialization* service = self.Get();
      if (!service) return;
      if (status != Sdk::DependencyStatus::Available) {
        Engine::Log::Error(std::string("Could not resolve all analytics dependencies: ") +
                           Sdk::DependencyStatusName(status));
      } else {
        service->AnalyticsSdkInitialized = true;
        service->AnalyticsSdkAppInst = Sdk::AnalyticsSdk::DefaultInstance();
        Sdk::AnalyticsSdk::LogLoginEvent();
      }
      // Set after a failure too, because it means "answered", not "usable"; the blocker would
      // otherwise keep waiting. AnalyticsSdkInitialized tells the two apart.
      service->IsAnalyticsSdkReady = true;
    });
  });

  // 2. Attribution.
  Orrindale::Orr::Assert(!AttributionDeveloperKey.empty(), "Missing developer key");
  if (!Engine::Device::IsEditor()) {
    Sdk::AttributionSdk::SetDeveloperKey(AttributionDeveloperKey);
    Sdk::AttributionSdk::SetAppId(Game::ApplicationId);
    Sdk::AttributionSdk::Initialize(AttributionDeveloperKey, AttributionCallbacks::ObjectName,
                                    [](const std::string& data) { AttributionCallbacks::OnConversionDataSuccess(data); });
    StartRoutine(ConversionDataRoutine());
  }

  // 3. Social network.
  LoadingBlockers::RegisterLoader(std::string("Initializing ") + Sdk::SocialSdk::ProductName + "...",
                                  [self] { return !self || self->IsSocialSdkReady.load(); });
  // An SDK that is already up is not initialized again, so no answer will come and the ready flag
  // must be set here.
  if (Sdk::SocialSdk::IsInitialized()) {
    Sdk::SocialSdk::ActivateApp();
    IsSocialSdkReady = true;
  } else {
    Sdk::SocialSdk::Initialize(
        [self] {
          if (Sdk::SocialSdk::IsInitialized())
            Sdk::SocialSdk::ActivateApp();
          else
            Engine::Log::Error("Failed to Initialize the Social SDK");
          // As with analytics, a failed start still lifts the blocker.
          if (SdkInitialization* service = self.Get()) service->IsSocialSdkReady = true;
        },
        [self](bool shown) {
          if (SdkInitialization* service = self.Get()) service->OnHideGame(shown);
        });
  }

  // 4. Advertising: the rewarded-ad service first.
  if (Calls().InitializeRewardedAds)
    Calls().InitializeRewardedAds();
  else
    Engine::Log::Warning("No rewarded-ad service to start");
  // Comes after the hook above, so the rewarded-ad service's event subscriptions are in place
  // before the ads SDK starts.
  Sdk::AdsSdk::Init(AndroidAdsAppKey, {"rewardedVideo", "offerwall"});
  if (Engine::Device::IsDebugBuild()) {
    Engine::Log::Info("Validating the ads integration (debug build)");
    Sdk::AdsSdk::SetAdaptersDebug(true);
    Sdk::AdsSdk::ValidateIntegration();
  }

  // 5. Deep-link attribution.
  Sdk::DeepLinkSdk::SetCustomUserId(Backend::BackendClient::CurrentSession().PlayerId);
  // Set before Initialize, so a link reported during start-up finds a handler. It looks the
  // service up on each call, so a link that arrives after a reload reaches the current instance.
  Sdk::DeepLinkSdk::SetLinkHandler([](const std::string& link, const std::string& data, bool deferred) {
    if (auto* service = Instance()) service->OnDeepLinkResolved(link, data, deferred);
  });
  Sdk::DeepLinkSdk::Initialize();
}

Engine::Routine SdkInitialization::ConversionDataRoutine() {
  while (!GameReady()) co_await Engine::Wait::NextFrame();
  while (!AttributionCallbacks::ReceivedConversionData) co_await Engine::Wait::NextFrame();
  // Routines of successive instances can both get this far; exchange tests and sets in one step,
  // so only the first sends the event.
  if (conversionEventSent.exchange(true)) co_return;
  ::Orrindale::OrrAnalytics::LogEvent("received_conversion_data");
}

void SdkInitialization::OnDeepLinkResolved(const std::string& link, const std::string& passThrough, bool deferred) {
  Engine::Log::Info("Deep Link Resolved: " + PrintableLinkText(link));
  StartRoutine(DeepLinkRoutine(DeepLinkPopUpText(link, passThrough, deferred)));
}

// Takes the text by value: the caller's string is a temporary, and a reference to it would dangle
// once the routine has waited.
Engine::Routine SdkInitialization::DeepLinkRoutine(std::string text) {
  while (!GameReady()) co_await Engine::Wait::NextFrame();
  ScreenServices& screens = Neighbours::Screens();
  screens.ShowPopUp("Deep Link!", text, "Ok", "", [] { Neighbours::Screens().HidePopUp(); });
}

void SdkInitialization::OnHideGame(bool shown) {
  if (shown) {
    Uncover(nullptr);
    return;
  }
  Engine::Time::SetTimeScale(0);
  // A fresh serial for each cover keeps an old time-out from ending a newer one. If cover 1 ends
  // after 5 seconds and cover 2 starts at 10, the first time-out at 30 finds serial 2 and does
  // nothing.
  coveredSerial_ = nextCoverSerial_++;
  StartRoutine(CoverTimeout(coveredSerial_));
}

// Does nothing when no cover is active, so an ordinary resume does not overwrite a time scale set
// elsewhere. `why` is null for the normal end; the forced ones pass a reason for the log.
void SdkInitialization::Uncover(const char* why) {
  if (!coveredSerial_) return;
  coveredSerial_ = 0;
  Engine::Time::SetTimeScale(1);
  if (why) Engine::Log::Warning(std::string("The social SDK still covered the game; time runs again (") + why + ")");
}

Engine::Routine SdkInitialization::CoverTimeout(int serial) {
  // Measured in real time, since the time scale is 0 during a cover and scaled seconds would not
  // pass.
  co_await Engine::Wait::RealSeconds(CoverTimeoutSeconds);
  if (coveredSerial_ == serial) Uncover("time-out");
}

void SdkInitialization::OnApplicationPause(bool paused) {
  Sdk::AdsSdk::OnApplicationPause(paused);
  // A lost "shown again" callback must not leave the game frozen after a resume.
  if (!paused) Uncover("resume");
}

}  // namespace Scripts::SDKs
