/*
 * Turns the ads SDK's events into flags that a per-frame Update reads and acts on. Initialize
 * subscribes the handlers; ShowReward stores the caller's callback and starts a video, and Update
 * calls Answer once the flags settle the outcome. Offerwall credits take a second path: Update
 * polls the SDK, OnCredited works out how much of the reported total is new, Claim sends that
 * amount to the server, and OnClaimReply raises the recorded total and shows the grant. Update
 * does nothing until Initialize has run, and OnDestroy takes the handlers out again.
 */
#include "backend/ads/orr_ads.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "backend/call_layer/backend_wrappers.h"
#include "backend/save_game.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "toolkit/action_extensions.h"

namespace Orrindale {

namespace {

using Engine::Log;

// Names the SDK map a handler was put in, because its id alone does not say which map to erase it
// from. A new kind needs both an add in Initialize and a case in Unsubscribe.
enum Kind {
  KAvailability,
  KRewarded,
  KShowFailed,
  KOpened,
  KClosed,
  KWallAvailable,
  KWallOpened,
  KWallCredited,
  KWallClosed,
  KWallShowFailed,
  KWallCreditsFailed
};

// Accepts text only when the whole of it is a number that fits: "120" passes, while "", "120x", "
// 120" and a value beyond 32 bits are refused. After a refusal `out` must not be used, since
// "120x" still writes 120 to it.
bool ParseInt(const std::string& text, int32_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

int32_t RecordedCredits() {
  return Scripts::SaveGame::GlobalData ? Scripts::SaveGame::GlobalData->TotalOfferwallCredits : 0;
}

}  // namespace

OrrAdsCalls& OrrAds::Calls() {
  static OrrAdsCalls hooks;
  return hooks;
}

void OrrAds::Awake() {
  Singleton<OrrAds>::Awake();
  EnableUpdate();
}

void OrrAds::Start() { Initialize(); }

void OrrAds::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  Ads::AdsSdk& sdk = Ads::AdsSdk::Current();
  Engine::Handle<OrrAds> self(this);
  // Puts a handler in one SDK map and notes kind and id, so that Unsubscribe can find it again.
  auto add = [&](int kind, auto& map, auto handler) {
    const Ads::HandlerId id = sdk.NextHandlerId();
    map[id] = std::move(handler);
    subscriptions_.push_back({kind, id});
  };
  add(KAvailability, sdk.AvailabilityChanged, [self](bool ready) {
    if (!self) return;
    self->available = ready;
    Log::Debug(fmt::format("REWARD AD: State change: {}", ready ? "True" : "False"));
  });
  add(KRewarded, sdk.Rewarded, [self](const std::string&) {
    if (!self) return;
    self->GiveReward = true;
    Log::Info("REWARD AD: Ad Rewarded");
  });
  add(KShowFailed, sdk.ShowFailed, [self](const Ads::AdError&) {
    if (!self) return;
    self->ShowingAd = false;
    self->AdFailed = true;
    Log::Info("REWARD AD: Ad Failed");
  });
  add(KOpened, sdk.Opened, [] {});
  add(KClosed, sdk.Closed, [self] {
    if (!self) return;
    self->ShowingAd = false;
    // The reward may come before or after the close. If it came first, this stays false and Update
    // answers true at once; if not, Update starts counting the grace from zero.
    self->closedWithoutReward_ = !self->GiveReward;
    self->closedFor_ = 0;
    Log::Info("REWARD AD: Ad Closed");
  });
  add(KWallAvailable, sdk.OfferwallAvailable, [](bool) {});
  add(KWallOpened, sdk.OfferwallOpened, [] { Log::Info("offerwall opened. "); });
  add(KWallCredited, sdk.OfferwallCredited, [self](const std::map<std::string, std::string>& values) {
    if (self) self->OnCredited(values);
  });
  add(KWallClosed, sdk.OfferwallClosed, [] { Log::Info("offerwall closed"); });
  add(KWallShowFailed, sdk.OfferwallShowFailed,
      [](const Ads::AdError& e) { Log::Info("Failed to show offerwall: " + e.Description); });
  add(KWallCreditsFailed, sdk.OfferwallCreditsFailed,
      [](const Ads::AdError& e) { Log::Info("Failed to get offerwall credits: " + e.Description); });
  sdk.SetClientSideCallbacks(true);
  // The event reports changes, so the state as it stands at subscription has to be read once here.
  available = sdk.IsRewardedVideoAvailable();
  inFlightTotal_ = RecordedCredits();
  pollTimer_ = 0;  // the first poll runs on the first frame
}

bool OrrAds::IsReady() const { return Engine::Device::IsEditor() || available; }

void OrrAds::ShowReward(std::function<void(bool)> onReward, const std::string& placementName) {
  // A request still waiting is answered now rather than left hanging.
  if (OnReward) Answer(false);
  LastPlacementName = placementName;
  if (Engine::Device::IsEditor()) {
    OnReward = std::move(onReward);
    // No video runs in the editor: with ShowingAd left alone, the next Update finds the reward
    // flag and answers true.
    GiveReward = true;
    return;
  }
  if (!available) {
    Log::Error("REWARD AD: Reward wasn't loaded! You need to check IsReady before calling this");
    if (onReward) onReward(false);
    return;
  }
  OnReward = std::move(onReward);
  // ShowingAd holds back the answer until the close or the failure event clears it. The outcome
  // flags are reset before the SDK call so that nothing left from an earlier video can decide this
  // one.
  ShowingAd = true;
  GiveReward = false;
  AdFailed = false;
  closedWithoutReward_ = false;
  closedFor_ = 0;
  Ads::AdsSdk::Current().ShowRewardedVideo(placementName);
}

void OrrAds::OfferwallButtonClicked() { Ads::AdsSdk::Current().ShowOfferwall(); }

void OrrAds::Answer(bool rewarded) {
  // The callback is taken out and the flags are cleared before it runs, so a listener may call
  // ShowReward from inside it without its new request being wiped afterwards.
  auto callback = std::move(OnReward);
  OnReward = nullptr;
  GiveReward = false;
  AdFailed = false;
  closedWithoutReward_ = false;
  if (!callback) return;
  if (!rewarded) {
    callback(false);
    return;
  }
  try {
    callback(true);
  } catch (const std::exception& e) {
    Log::Exception(std::string("A reward listener threw: ") + e.what());
  } catch (...) {
    Log::Exception("A reward listener threw");
  }
}

void OrrAds::Update(float dt) {
  if (!initialized_) return;
  Ads::AdsSdk::Current().Update(dt);

  if (OnReward && !ShowingAd) {
    // The order settles mixed flags: a failure outranks a reward, and a reward that arrives during
    // the grace outranks the close.
    if (AdFailed) {
      Answer(false);
    } else if (GiveReward) {
      Answer(true);
    } else if (closedWithoutReward_) {
      // The reward event may trail the close by a moment; past the grace it is not coming.
      closedFor_ += dt;
      if (closedFor_ >= RewardGraceSeconds) Answer(false);
    }
  }

  pollTimer_ -= dt;
  if (pollTimer_ <= 0) {
    pollTimer_ = static_cast<float>(OfferwallPollingTime);
    Ads::AdsSdk::Current().GetOfferwallCredits();
  }
  if (process) Claim();
}

// In this class the recorded total moves when a reply arrives, but inFlightTotal_ moves as soon as
// a claim is sent. With 100 recorded and 50 on the way the result is 150, so a poll that reports
// 150 again finds nothing new.
int32_t OrrAds::ClaimedOrInFlight() const { return std::max(RecordedCredits(), inFlightTotal_); }

void OrrAds::OnCredited(const std::map<std::string, std::string>& values) {
  auto credits = values.find("credits");
  auto total = values.find("totalCredits");
  Log::Warning(fmt::format("I got OfferwallAdCreditedEvent, current credits = {} + totalCredits = {}",
                           credits == values.end() ? "" : credits->second,
                           total == values.end() ? "" : total->second));
  int32_t totalCredits = 0;
  if (total == values.end() || !ParseInt(total->second, totalCredits)) return;
  const int32_t base = ClaimedOrInFlight();
  if (totalCredits > base) {
    process = true;
    // Replaced, not added to, because the SDK reports a running total. Over a base of 100, events
    // of 130 and then 150 before the claim leave 50, not 80.
    newCredits = totalCredits - base;
  }
}

void OrrAds::Claim() {
  const int32_t credits = newCredits;
  process = false;
  newCredits = 0;
  if (credits <= 0) return;
  auto* wrappers = Backend::BackendWrappers::Instance();
  // inFlightTotal_ has not moved yet at this point, so a later poll with the same total sets up
  // the claim again.
  if (!wrappers) {
    Log::Error("No call layer; offerwall credits stay claimable");
    return;
  }
  // Raised before the request goes out, so that polls answered while it is under way measure from
  // the new total.
  inFlightTotal_ = ClaimedOrInFlight() + credits;
  Backend::ServerScriptRequest<Scripts::OfferwallRequest> request;
  request.FunctionName = OfferwallFunctionName;
  request.FunctionParameter.NewCredits = credits;
  Engine::Handle<OrrAds> self(this);
  wrappers->ExecuteAzureFunction<Scripts::OfferwallClaimResult>(
      std::move(request), [self, credits](const Scripts::OfferwallClaimResult& reply) {
        if (self) self->OnClaimReply(credits, reply);
      });
}

void OrrAds::OnClaimReply(int32_t sent, const Scripts::OfferwallClaimResult& reply) {
  // Keeps the grant between nothing and what was asked: for 50 sent, a reply of 70 counts as 50
  // and one of -5 as 0.
  const int32_t granted = std::clamp(reply.Granted, 0, sent);
  if (Scripts::SaveGame::GlobalData) {
    auto& recorded = Scripts::SaveGame::GlobalData->TotalOfferwallCredits;
    // The server's total wins when it is higher. With 100 recorded and 50 granted, a TotalClaimed
    // of 170 gives 170, and one of 120 gives 150. This runs even for a grant of zero, so the
    // record still catches up.
    recorded = std::max(recorded + granted, reply.TotalClaimed);
  }
  if (granted <= 0) return;
  OrrAdsCalls& hooks = Calls();
  if (hooks.QueueCurrencySpray) hooks.QueueCurrencySpray(7, granted, OfferwallCurrency, "offerwall");
  const std::string name = hooks.CurrencyDisplayName ? hooks.CurrencyDisplayName(OfferwallCurrency) : OfferwallCurrency;
  if (hooks.QueueToast)
    hooks.QueueToast("Offerwall Processed!", fmt::format("Got {} {}!", granted, name), OfferwallCurrency);
}

void OrrAds::Unsubscribe() {
  Ads::AdsSdk& sdk = Ads::AdsSdk::Current();
  for (const Subscription& s : subscriptions_) {
    switch (s.Kind) {
      case KAvailability: sdk.AvailabilityChanged.erase(s.Id); break;
      case KRewarded: sdk.Rewarded.erase(s.Id); break;
      case KShowFailed: sdk.ShowFailed.erase(s.Id); break;
      case KOpened: sdk.Opened.erase(s.Id); break;
      case KClosed: sdk.Closed.erase(s.Id); break;
      case KWallAvailable: sdk.OfferwallAvailable.erase(s.Id); break;
      case KWallOpened: sdk.OfferwallOpened.erase(s.Id); break;
      case KWallCredited: sdk.OfferwallCredited.erase(s.Id); break;
      case KWallClosed: sdk.OfferwallClosed.erase(s.Id); break;
      case KWallShowFailed: sdk.OfferwallShowFailed.erase(s.Id); break;
      case KWallCreditsFailed: sdk.OfferwallCreditsFailed.erase(s.Id); break;
    }
  }
  subscriptions_.clear();
}

void OrrAds::OnDestroy() {
  Unsubscribe();
  initialized_ = false;
  Singleton<OrrAds>::OnDestroy();
}

}  // namespace Orrindale
