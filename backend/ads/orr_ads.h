#pragma once
// OrrAds: rewarded videos and the offerwall for the whole game. Features ask
// IsReady and call ShowReward with a placement; the answer (rewarded or not)
// always arrives on a later frame from Update, never from inside an SDK
// callback. Offerwall credits are polled every OfferwallPollingTime seconds
// and claimed through the server, which grants the hard currency; the device
// shows and deposits what the server's reply says it granted.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backend/wire/production_wire.h"
#include "services/ads/ads_sdk.h"
#include "toolkit/singleton.h"

namespace Orrindale {

// What OrrAds needs from the layers above it (the ledger's sprays, the toast).
struct OrrAdsCalls {
  // Sprays and deposits `amount` of `currency` (source "offerwall").
  std::function<void(int icons, int amount, const std::string& currency, const std::string& source)>
      QueueCurrencySpray;
  std::function<void(const std::string& title, const std::string& text, const std::string& currency)> QueueToast;
  std::function<std::string(const std::string& currency)> CurrencyDisplayName;
};

class OrrAds final : public Scripts::Orrindale::Singleton<OrrAds> {
 public:
  static constexpr std::string_view StaticTypeName = "OrrAds";
  std::string_view TypeName() const override { return StaticTypeName; }
  static constexpr const char* OfferwallFunctionName = "OfferwallClaim";
  static constexpr const char* OfferwallCurrency = "HA";
  // How long a closed video may wait for its reward event before it counts as not rewarded.
  static constexpr float RewardGraceSeconds = 1.0f;

  std::function<void(bool)> OnReward;
  std::string LastPlacementName;
  bool available = false;
  bool ShowingAd = false;
  bool GiveReward = false;
  bool AdFailed = false;
  int32_t OfferwallPollingTime = 20;
  bool process = false;
  int32_t newCredits = 0;

  static OrrAdsCalls& Calls();

  // Called by the SDK start-up just before the SDK is initialised.
  void Initialize();
  bool IsReady() const;
  void ShowReward(std::function<void(bool)> onReward, const std::string& placementName);
  void OfferwallButtonClicked();

  // Credits already claimed or being claimed: new credits are measured from here.
  int32_t ClaimedOrInFlight() const;

  void Awake() override;
  // Runs Initialize when the SDK start-up has not (it is safe to call twice).
  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;

 private:
  void Answer(bool rewarded);
  void OnCredited(const std::map<std::string, std::string>& values);
  void Claim();
  void OnClaimReply(int32_t sent, const Scripts::OfferwallClaimResult& reply);
  void Unsubscribe();

  bool initialized_ = false;
  bool closedWithoutReward_ = false;
  float closedFor_ = 0;
  float pollTimer_ = 0;
  int32_t inFlightTotal_ = 0;  // the recorded total plus every unanswered claim
  struct Subscription {
    int Kind;
    Ads::HandlerId Id;
  };
  std::vector<Subscription> subscriptions_;
};

}  // namespace Orrindale
