#pragma once
// Timewarps: consumable items that pay at once what the active world's
// generators would produce in a fixed time. Owned time warps are consumed
// through the backend when the game has loaded and after each time-warp
// purchase; each pays when the backend confirms its own consumption.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend/call_layer/grant_items_response.h"
#include "backend/wire/items_wire.h"
#include "toolkit/singleton.h"

namespace Scripts {

class Timewarps : public Orrindale::Singleton<Timewarps> {
 public:
  static constexpr std::string_view StaticTypeName = "Timewarps";
  std::string_view TypeName() const override { return StaticTypeName; }
  static constexpr const char* ItemClass = "timewarp";

  struct TimeWarp {
    Backend::CatalogItem Item;
    double TimewarpTime = 0;  // seconds of production
  };

  std::vector<TimeWarp> TimewarpItems;

  // Reads the time warps of the catalog and consumes owned ones once the game has loaded.
  void Initialize();
  void GameLoaded();
  void ProcessTimewarps(std::function<void(double)> onDone = {});
  // False when nothing was sent (unknown time warp, or its consume is already on its way).
  bool ConsumeTimewarp(const Backend::ItemInstance& item, std::function<void(double)> onSuccess = {},
                       std::optional<TimeWarp> warp = std::nullopt);

  bool InFlight(const std::string& instanceId) const { return inFlight_.count(instanceId) > 0; }

 private:
  std::set<std::string> inFlight_;
  bool subscribed_ = false;
};

}  // namespace Scripts
