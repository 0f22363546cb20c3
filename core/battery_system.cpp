/*
 * Keeps one boost end time per world id in the account data and doubles money amounts while the
 * boost lasts. The static methods all work on the active world: without one, or without account
 * data, the end time reads as 0 and writes are dropped. ExtendBoost builds on the same read and
 * write, so it follows the same rules.
 */
#include "core/battery_system.h"

#include <cmath>

#include "backend/save_game.h"
#include "core/worlds.h"
#include "toolkit/orr_time.h"

namespace Scripts {

namespace {

// Null when no world is active. Otherwise it points into the active configuration, so use it at
// once and do not keep it.
const std::string* ActiveWorldId() {
  const Worlds* worlds = Worlds::Instance();
  if (!worlds || !worlds->ActiveWorldConfig) return nullptr;
  return &worlds->ActiveWorldConfig->Id;
}

}  // namespace

double BatterySystem::BoostEndTime() {
  const std::string* id = ActiveWorldId();
  if (!id || !SaveGame::GlobalData) return 0;
  const auto& ends = SaveGame::GlobalData->BoostEndTimeDict;
  auto it = ends.find(*id);
  if (it == ends.end() || !std::isfinite(it->second)) return 0;
  return it->second;
}

bool BatterySystem::IsAlive() { return BoostEndTime() > Orrindale::OrrTime::GetTime(); }

void BatterySystem::SetBoostTime(double endTime) {
  const std::string* id = ActiveWorldId();
  if (!id || !SaveGame::GlobalData || !std::isfinite(endTime)) return;
  SaveGame::GlobalData->BoostEndTimeDict[*id] = endTime;
}

void BatterySystem::ExtendBoost(double seconds) {
  const double now = Orrindale::OrrTime::GetTime();
  double end = BoostEndTime();
  // At now = 1000, an end of 400 becomes 1000 and the default extension gives 15400; an end of
  // 5000 is kept and gives 19400.
  if (end < now) end = now;
  SetBoostTime(end + seconds);
}

double BatterySystem::ModifyGenerators(Stat stat, const std::string& /*id*/, double amount) {
  // Stats other than money pass through unchanged, as does everything while the switch is off.
  if (stat != Stat::Money || !Enabled) return amount;
  if (BoostEndTime() < Orrindale::OrrTime::GetTime()) return amount;
  return amount * 2;
}

}  // namespace Scripts
