#pragma once
// BatterySystem: the "Viral Booster". While a world's boost lasts, every
// generator of that world earns double. The end time lives in the account
// record per world id, so it runs down while the game is closed; the offline
// earnings switch the doubling off and count the boosted share themselves.
#include <string>

#include "core/generators.h"
#include "toolkit/world_singleton.h"

namespace Scripts {

class BatterySystem : public Orrindale::WorldSingleton<BatterySystem> {
  VH_COMPONENT(BatterySystem, Orrindale::WorldSingleton<BatterySystem>)

 public:
  // Off only inside the offline calculations; World::Initialize turns it on.
  static inline bool Enabled = true;
  // What the booster window adds per watched ad.
  static constexpr double AdBoostSeconds = 14400;

  // The active world's end time (seconds of OrrTime::GetTime); 0 when none.
  // A stored value that is not a finite number reads as 0.
  static double BoostEndTime();
  static bool IsAlive();
  static void SetBoostTime(double endTime);
  // Moves an end time in the past to now, then adds `seconds`.
  static void ExtendBoost(double seconds = AdBoostSeconds);
  static double ModifyGenerators(Stat stat, const std::string& id, double amount);
};

// Restores the booster switch when an offline calculation leaves its scope.
class BoosterSwitchScope {
 public:
  explicit BoosterSwitchScope(bool enabled) : previous_(BatterySystem::Enabled) { BatterySystem::Enabled = enabled; }
  ~BoosterSwitchScope() { BatterySystem::Enabled = previous_; }
  BoosterSwitchScope(const BoosterSwitchScope&) = delete;
  BoosterSwitchScope& operator=(const BoosterSwitchScope&) = delete;

 private:
  bool previous_;
};

}  // namespace Scripts
