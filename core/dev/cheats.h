#pragma once
// Keyboard cheats for the game's developers. They act only in a debug build
// (--debug-build); in a player build the function keys do nothing and the
// time scale is never touched here.
//   F1  deposit 10^14 of the active world's soft currency
//   F2  (held) run at SpedUpTimeScale
//   F3  the unlock cut-scene     F4  the new-goal window for mission "0"
//   F5  the gear rank-up window  F6  the vidling rank-up window
//   F7  the drop check of the loaded world's bundles (its lines go to the log)
//   F8  check that every vidling's skin is in its skeleton
#include <functional>

#include "toolkit/singleton.h"

namespace Scripts::Dev {

// The windows F3 to F6 open and the check F8 runs; their screens fill these. Empty: the key does nothing.
struct CheatCalls {
  std::function<void()> ShowUnlockAnimation;
  std::function<void()> ShowNewGoalForFirstMission;
  std::function<void()> ShowGearRankUp;
  std::function<void()> ShowVidlingRankUp;
  std::function<void()> CheckVidlingSkins;
};

class Cheats : public Orrindale::Singleton<Cheats> {
 public:
  static constexpr std::string_view StaticTypeName = "Cheats";
  static constexpr double DepositAmount = 1e14;

  float SpedUpTimeScale = 10;

  static CheatCalls& Calls();
  void Awake() override;
  void Update(float dt) override;
};

// Hooks the missions and prestige code call; they record nothing.
class TimingReportGenerator : public Orrindale::Singleton<TimingReportGenerator> {
 public:
  static constexpr std::string_view StaticTypeName = "TimingReportGenerator";
  std::vector<std::pair<std::string, double>> GameTimeForMission, RealTimeForMissions;
  std::vector<std::pair<int, double>> GameTimeForPrestige, RealTimeForPrestige;

  void OnMissionCompleted(const std::string& /*missionId*/) {}
  void OnPrestige(int /*prestige*/, double /*realTime*/, double /*gameTime*/) {}
  void Log() {}
};

}  // namespace Scripts::Dev
