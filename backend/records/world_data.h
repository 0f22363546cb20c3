#pragma once
// One record per world, saved under the world's save id as the JSON text of
// this record.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/fields/fields.h"

namespace Scripts {

struct GeneratorSaveData {
  int SlotId = 0;  // the slot's index in the world's generator list
  bool Automated = false;
  bool Clicked = false;
  unsigned int Level = 0;
  float ProductionProgress = 0;  // seconds into the current cycle

  VH_FIELDS(GeneratorSaveData, SlotId, Automated, Clicked, Level, ProductionProgress)
};

// What the device granted itself when it collected a goal, kept with the goal
// until the server confirms the collection: the confirmation is compared with
// it, and what the device already holds is never credited a second time.
struct CollectionPrediction {
  std::map<std::string, int> Cards;
  std::map<std::string, int> Currencies;

  VH_FIELDS(CollectionPrediction, Cards, Currencies)
};

struct MissionSaveData {
  std::string MissionId;
  double MissionProgress = 0;
  double MissionData = 0;  // the target amount, for mission types that fix it at start
  bool Acitve = false;     // spelled so in every saved record
  bool FiredMissionCompleted = false;
  double GameTimeStarted = 0;
  double GameTimeCompleted = 0;
  double RealTimeStarted = 0;
  double RealTimeCompleted = 0;
  // Set when the goal is collected on the device, until the server confirms it.
  std::optional<CollectionPrediction> Prediction;

  VH_FIELDS(MissionSaveData, MissionId, MissionProgress, MissionData, Acitve, FiredMissionCompleted, GameTimeStarted,
            GameTimeCompleted, RealTimeStarted, RealTimeCompleted, Prediction)
};

struct WorldData {
  // 1 once the generator slot ids were numbered.
  static constexpr int CurrentVersion = 1;

  int Version = 0;
  std::vector<GeneratorSaveData> Generators;
  std::vector<MissionSaveData> Missions;
  std::vector<std::string> CompletedMissions;
  double LastTimePlayed = 0;
  double TotalCurrency = 0;
  double Currency = 0;
  double GameStartTime = 0;
  double RealStartTime = 0;

  VH_FIELDS(WorldData, Version, Generators, Missions, CompletedMissions, LastTimePlayed, TotalCurrency, Currency,
            GameStartTime, RealStartTime)
};

}  // namespace Scripts
