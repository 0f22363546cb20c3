#pragma once
// The ad SDK's stand-in. A rewarded video is a countdown: it rewards when the
// countdown ends and closes right after; closing it early gives no reward.
// The game's countdown window (drawn above it) reads Showing() and
// SecondsLeft() and calls CloseEarly(). The offerwall has no offers here: a
// test (or a developer) sets the credited total, which the next credits
// request reports.
#include <functional>
#include <optional>
#include <string>

#include "services/ads/ads_sdk.h"

namespace Orrindale::Ads {

class AdsStandIn final : public AdsSdk {
 public:
  // A video's length; short so headless runs answer within a few frames.
  float VideoSeconds = 5;
  bool FillAvailable = true;

  void ShowRewardedVideo(const std::string& placement) override;
  void ShowOfferwall() override;
  void GetOfferwallCredits() override;
  void SetClientSideCallbacks(bool on) override { clientCallbacks_ = on; }
  bool IsRewardedVideoAvailable() const override { return FillAvailable && !showing_; }
  void Update(float dt) override;

  bool Showing() const { return showing_; }
  float SecondsLeft() const { return secondsLeft_; }
  const std::string& Placement() const { return placement_; }
  void CloseEarly();

  // Offerwall credits the network has given this player over its life. A
  // rise is told to the game's backend first (NetworkToBackend), as a real
  // network credits the player server to server before the device hears.
  void SetTotalCredits(int total);
  // The network's own report to the game's backend: the player's credited
  // lifetime total. The game wires it to its backend; unset, nothing is told.
  static inline std::function<void(int totalCredits)> NetworkToBackend;
  int TotalCredits() const { return totalCredits_; }
  // Makes the next show fail (a network without fill, a broken video).
  void SetFillAvailable(bool available);
  int VideosShown() const { return videosShown_; }
  // Reports the credited total now, as the network does after each request
  // and sometimes again on its own.
  void ReportCredits();

 private:
  bool showing_ = false;
  bool announcedAvailability_ = false;
  bool clientCallbacks_ = false;
  float secondsLeft_ = 0;
  std::string placement_;
  int totalCredits_ = 0;
  int reportedCredits_ = 0;
  bool creditsRequested_ = false;
  int videosShown_ = 0;
};

// The stand-in behind AdsSdk::Current(), or nullptr when a test installed another SDK.
AdsStandIn* CurrentStandIn();

}  // namespace Orrindale::Ads
