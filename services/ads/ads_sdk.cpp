#include "services/ads/ads_sdk.h"

#include <memory>

#include "services/ads/ads_stand_in.h"

namespace Orrindale::Ads {

namespace {

std::unique_ptr<AdsSdk>& Slot() {
  static std::unique_ptr<AdsSdk> slot = std::make_unique<AdsStandIn>();
  return slot;
}

}  // namespace

size_t AdsSdk::HandlerCount() const {
  return AvailabilityChanged.size() + Rewarded.size() + ShowFailed.size() + Opened.size() + Closed.size() +
         OfferwallAvailable.size() + OfferwallOpened.size() + OfferwallCredited.size() + OfferwallClosed.size() +
         OfferwallShowFailed.size() + OfferwallCreditsFailed.size();
}

AdsSdk& AdsSdk::Current() { return *Slot(); }

// Destroys the previous SDK along with the handlers registered on it, so references taken from
// Current() earlier must not be used afterwards.
void AdsSdk::Install(std::unique_ptr<AdsSdk> sdk) { Slot() = sdk ? std::move(sdk) : std::make_unique<AdsStandIn>(); }

AdsStandIn* CurrentStandIn() { return dynamic_cast<AdsStandIn*>(&AdsSdk::Current()); }

}  // namespace Orrindale::Ads
