#include "services/ads/ads_stand_in.h"

#include <fmt/format.h>

#include "engine/core/log.h"

namespace Orrindale::Ads {

void AdsStandIn::ShowRewardedVideo(const std::string& placement) {
  if (showing_) {
    Fire(ShowFailed, AdError{1, "A video is already showing"});
    return;
  }
  if (!FillAvailable) {
    Fire(ShowFailed, AdError{2, "No video to show"});
    return;
  }
  showing_ = true;
  secondsLeft_ = VideoSeconds;
  placement_ = placement;
  ++videosShown_;
  Engine::Log::Info(fmt::format("Ad stand-in: showing a {} s video for {}", VideoSeconds, placement));
  Fire(Opened);
}

void AdsStandIn::CloseEarly() {
  if (!showing_) return;
  showing_ = false;
  Fire(Closed);
}

void AdsStandIn::ShowOfferwall() {
  // No offers on this machine: the wall opens empty and closes again.
  Fire(OfferwallOpened);
  Fire(OfferwallClosed);
}

void AdsStandIn::GetOfferwallCredits() { creditsRequested_ = true; }

void AdsStandIn::SetTotalCredits(int total) {
  const bool rose = total > totalCredits_;
  totalCredits_ = total;
  if (rose && NetworkToBackend) NetworkToBackend(total);
}

void AdsStandIn::SetFillAvailable(bool available) {
  FillAvailable = available;
  Fire(AvailabilityChanged, available);
}

void AdsStandIn::Update(float dt) {
  if (!announcedAvailability_) {
    announcedAvailability_ = true;
    Fire(AvailabilityChanged, FillAvailable);
  }
  if (showing_) {
    secondsLeft_ -= dt;
    if (secondsLeft_ <= 0) {
      secondsLeft_ = 0;
      showing_ = false;
      const std::string placement = placement_;
      Fire(Rewarded, placement);
      Fire(Closed);
    }
  }
  if (creditsRequested_) {
    creditsRequested_ = false;
    // The network reports its lifetime total each time; "credits" is what is
    // new since the last report.
    if (totalCredits_ > reportedCredits_) ReportCredits();
  }
}

void AdsStandIn::ReportCredits() {
  // "credits" is what is new since the last report, "totalCredits" the lifetime total.
  const int fresh = totalCredits_ - reportedCredits_;
  reportedCredits_ = totalCredits_;
  Fire(OfferwallCredited, std::map<std::string, std::string>{{"credits", std::to_string(fresh)},
                                                              {"totalCredits", std::to_string(totalCredits_)}});
}

}  // namespace Orrindale::Ads
