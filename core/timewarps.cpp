/*
 * Consumes owned time warps through the backend and pays simulated production for each one
 * confirmed. Initialize collects the catalog's time warps and subscribes to GameLoaded, which
 * walks the inventory and hands each match to ConsumeTimewarp. inFlight_ holds the instance ids
 * that were sent and not yet confirmed, so overlapping passes do not send one twice. Initialize
 * must come first, because an item missing from TimewarpItems is refused unless the caller
 * supplies its TimeWarp.
 */
#include "core/timewarps.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "backend/call_layer/backend_wrappers.h"
#include "core/catalog.h"
#include "core/game.h"
#include "core/idle_earnings.h"
#include "core/inventory.h"
#include "engine/core/log.h"

namespace Scripts {

namespace {

using Engine::Log;

// Parses without exceptions: malformed JSON gives a discarded value, which fails the object test.
// {"TimewarpTime": 3600} yields 3600, while "3600" in quotes, a negative number or a missing key
// yields nothing.
std::optional<double> ReadTime(const Backend::CatalogItem& item) {
  if (!item.CustomData) return std::nullopt;
  const nlohmann::json custom = nlohmann::json::parse(*item.CustomData, nullptr, false);
  if (!custom.is_object() || !custom.contains("TimewarpTime") || !custom["TimewarpTime"].is_number())
    return std::nullopt;
  const double seconds = custom["TimewarpTime"].get<double>();
  if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
  return seconds;
}

}  // namespace

void Timewarps::Initialize() {
  TimewarpItems.clear();
  if (const Catalog* catalog = Catalog::Instance()) {
    for (const Backend::CatalogItem& item : catalog->FullCatalog) {
      if (item.ItemClass != ItemClass) continue;
      auto seconds = ReadTime(item);
      if (!seconds) {
        Log::Error("Time warp " + item.ItemId + " has no readable TimewarpTime; it is left out");
        continue;
      }
      TimewarpItems.push_back({item, *seconds});
    }
  }
  // Initialize may run again, and a second subscription would start two passes per load. Without a
  // game the flag stays false, so a later call can still subscribe.
  if (Game* game = Game::Instance(); game && !subscribed_) {
    subscribed_ = true;
    Engine::Handle<Timewarps> self(this);
    game->GameLoaded += [self] {
      if (self) self->GameLoaded();
    };
  }
}

// Catches here so that a failed pass does not throw into the event that raised it.
void Timewarps::GameLoaded() {
  try {
    ProcessTimewarps();
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception while initializing timewarps.\n") + e.what() + "\n");
  }
}

// `onDone` runs once per confirmed time warp, not once per pass, and not at all when none is
// owned.
void Timewarps::ProcessTimewarps(std::function<void(double)> onDone) {
  const Inventory* inventory = Inventory::Instance();
  if (!inventory) return;
  // A copy: replies remove entries from the inventory while we walk.
  const std::vector<Backend::ItemInstance> owned = inventory->PlayerInventory;
  for (const Backend::ItemInstance& entry : owned) {
    if (entry.ItemClass != ItemClass) continue;
    ConsumeTimewarp(entry, [onDone](double amount) {
      Log::Info(fmt::format("Consumed timewarp. Amount Earned: {}", amount));
      if (onDone) onDone(amount);
    });
  }
}

bool Timewarps::ConsumeTimewarp(const Backend::ItemInstance& item, std::function<void(double)> onSuccess,
                                std::optional<TimeWarp> warp) {
  // A second pass while the first consume is on its way sends nothing.
  if (InFlight(item.ItemInstanceId)) return false;
  // A caller that passes its own warp skips this lookup, so the item need not be in TimewarpItems.
  if (!warp) {
    auto it = std::find_if(TimewarpItems.begin(), TimewarpItems.end(),
                           [&](const TimeWarp& w) { return w.Item.ItemId == item.ItemId; });
    if (it == TimewarpItems.end()) {
      Log::Error("Unknown time warp " + item.ItemId + "; it is not consumed");
      return false;
    }
    warp = *it;
  }
  auto* wrappers = Backend::BackendWrappers::Instance();
  if (!wrappers) return false;
  // Marked before the send: if the reply came back within the call, a later insert would leave the
  // id marked for good.
  inFlight_.insert(item.ItemInstanceId);
  Engine::Handle<Timewarps> self(this);
  // Copied for the reply, which may arrive after the caller's item is gone.
  const std::string instanceId = item.ItemInstanceId;
  const double seconds = warp->TimewarpTime;
  wrappers->ConsumeItem(
      Backend::ConsumeItemRequest{instanceId, 1},
      [self, instanceId, seconds, onSuccess = std::move(onSuccess)] {
        // Only the mark needs the service; the removal and the payment go ahead even if it is
        // gone.
        if (self) self->inFlight_.erase(instanceId);
        if (Inventory* inventory = Inventory::Instance()) {
          // With the mark cleared, an entry left in the inventory would be sent again by the next
          // pass, so it is removed here.
          auto& raw = inventory->PlayerInventory;
          raw.erase(std::remove_if(raw.begin(), raw.end(),
                                   [&](const Backend::ItemInstance& i) { return i.ItemInstanceId == instanceId; }),
                    raw.end());
        }
        // Paid from the generators of the world loaded when the backend confirms.
        const double amount = IdleEarnings::SimulateTimeAway(seconds, true, false, false);
        IdleEarnings::GiveMoney(amount);
        if (onSuccess) onSuccess(amount);
      },
      "timewarp-consume");
  // True means only that the request was handed over; the payment waits for the reply.
  return true;
}

}  // namespace Scripts
