#pragma once
// The rewarded-video and offerwall SDK as the game sees it: operations and
// events. There is no ad network on this machine, so the only implementation
// is the stand-in (ads_stand_in.h); the interface keeps the game's side the
// same whichever SDK sits behind it.
//
// Events are delivered on the main thread, from the SDK's per-frame step.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Orrindale::Ads {

using HandlerId = uint64_t;

struct AdError {
  int Code = 0;
  std::string Description;
};

class AdsSdk {
 public:
  virtual ~AdsSdk() = default;

  // Operations.
  virtual void ShowRewardedVideo(const std::string& placement) = 0;
  virtual void ShowOfferwall() = 0;
  virtual void GetOfferwallCredits() = 0;
  virtual void SetClientSideCallbacks(bool on) = 0;
  // Whether a rewarded video is ready now (a service that subscribes late asks this).
  virtual bool IsRewardedVideoAvailable() const = 0;
  // Runs the SDK's own time (countdowns, pending answers).
  virtual void Update(float dt) = 0;

  // Rewarded-video events.
  std::map<HandlerId, std::function<void(bool)>> AvailabilityChanged;
  std::map<HandlerId, std::function<void(const std::string& placement)>> Rewarded;
  std::map<HandlerId, std::function<void(const AdError&)>> ShowFailed;
  std::map<HandlerId, std::function<void()>> Opened;
  std::map<HandlerId, std::function<void()>> Closed;
  // Offerwall events. Credited carries "credits" and "totalCredits" as text.
  std::map<HandlerId, std::function<void(bool)>> OfferwallAvailable;
  std::map<HandlerId, std::function<void()>> OfferwallOpened;
  std::map<HandlerId, std::function<void(const std::map<std::string, std::string>&)>> OfferwallCredited;
  std::map<HandlerId, std::function<void()>> OfferwallClosed;
  std::map<HandlerId, std::function<void(const AdError&)>> OfferwallShowFailed;
  std::map<HandlerId, std::function<void(const AdError&)>> OfferwallCreditsFailed;

  HandlerId NextHandlerId() { return ++lastHandler_; }
  size_t HandlerCount() const;

  // The SDK the game uses (the stand-in unless a test installs another).
  static AdsSdk& Current();
  static void Install(std::unique_ptr<AdsSdk> sdk);  // nullptr restores a fresh stand-in

 protected:
  template <class Map, class... Args>
  static void Fire(const Map& handlers, const Args&... args) {
    // A handler may unsubscribe while the event fires: walk a copy of the ids.
    std::vector<HandlerId> ids;
    ids.reserve(handlers.size());
    for (const auto& entry : handlers) ids.push_back(entry.first);
    for (HandlerId id : ids) {
      auto it = handlers.find(id);
      if (it != handlers.end()) it->second(args...);
    }
  }

 private:
  HandlerId lastHandler_ = 0;
};

}  // namespace Orrindale::Ads
