#pragma once
// Missions: the loaded world's goals. Built from the "Missions" table and
// the world's record; every collected mission counts toward the prestige
// row's cost. A few are active (shown in the missions list), the rest wait.
//
// Collection records the mission as done and saves before the server is
// asked; the mission's record leaves the world's list only once the server
// confirms. A mission that is completed but still has its record is a
// collection the server has not confirmed: each start sends it again (the
// server answers a repeat with its stored reply, so nothing is granted twice).
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/config/mission_config.h"
#include "backend/records/world_data.h"
#include "backend/call_layer/cloud_script_response.h"
#include "backend/wire/run_wire.h"
#include "engine/core/component.h"
#include "engine/ui/asset_codecs.h"
#include "engine/ui/sprite.h"
#include "meta/mission_progress.h"
#include "toolkit/event.h"
#include "toolkit/world_singleton.h"

namespace Scripts {

struct MissionDescription {
  Configs::MissionType Type = Configs::MissionType::INVALID;
  std::string DefaultDescription;
  std::string SingularTargetedDescription;
  std::string PluralTargetedDescription;
  Engine::SpritePtr Icon;

  VH_FIELDS(MissionDescription, Type, DefaultDescription, SingularTargetedDescription, PluralTargetedDescription, Icon)
};

class MissionInstance {
 public:
  MissionInstance(Configs::MissionConfig config, MissionSaveData* saveData)
      : Config(std::move(config)), SaveData(saveData) {}

  Configs::MissionConfig Config;
  MissionSaveData* SaveData;  // the element of the world's saved list
  bool Completing = false;    // a collection has started

  double AmountRequired() const;
  bool IsFinished() const { return SaveData && SaveData->MissionProgress >= AmountRequired(); }
  // (icon, text) of the goal, as the missions list and the new-goal window show it.
  std::pair<Engine::SpritePtr, std::string> GetObjective() const;
};

using MissionPtr = std::shared_ptr<MissionInstance>;

class Missions : public Orrindale::WorldSingleton<Missions> {
  VH_COMPONENT(Missions, Orrindale::WorldSingleton<Missions>)

 public:
  using Action = std::function<void()>;
  static constexpr const char* FunctionName = "CompleteAndCollectMission";

  std::vector<MissionDescription> Descriptions;
  Engine::SpritePtr GenericGeneratorIcon;
  VH_FIELDS(Missions, Descriptions, GenericGeneratorIcon)

  std::vector<MissionPtr> InactiveMissions;
  std::vector<MissionPtr> ActiveMissions;
  int MaxActiveMissionCount = 3;
  Orrindale::Event<> MissionsUpdated;
  Orrindale::Event<std::string> MissionCompleted;

  // The ids collected in this world (empty without a world record).
  static const std::vector<std::string>& CompletedMissions();

  void Initialize();
  void ReifyMissions(bool isInit);
  void UpdateMissions();
  void UpdateMission(MissionInstance& mission);
  void ProgressMissions(Configs::MissionType type, double amount, const std::string& data);
  void CurrencyChanged(const std::string& currency, double change);
  void ItemAddedToInventory(const std::string& itemId, int count);
  void CleanUp();
  // Collects a finished mission; `done` runs after the server confirmed it,
  // `refused` after the server refused it. A refused collection stays pending
  // (sent again at the next start); collecting it again sends it again,
  // without granting a second time on the device.
  void CompleteMission(MissionInstance& mission, Action done = {}, Action refused = {});
  // True while `missionId` is collected on the device but not yet confirmed by the server.
  bool CollectionPending(const std::string& missionId) const;
  // The part of a grant the server holds: without "SOFT" and the loaded
  // world's views (and their total), which the device keeps itself.
  static Backend::RunGrantResponse ServerHeldPart(const Backend::RunGrantResponse& reply);
  static int32_t GetMissionChestSeed(const std::string& missionId, int prestige, const std::string& playerId);

  // The world's state the frame kinds read, refreshed once per frame.
  const MissionWorldState& WorldState() const { return worldState_; }

 private:
  friend struct MissionHookups;
  void Activate(MissionInstance& mission);
  void StartClocks(MissionInstance& mission);
  void ApplyReport(MissionInstance& mission, Configs::MissionType type, double amount, const std::string& data);
  bool RecordIsCurrent() const;
  // What the device granted for a collection, to compare with the server's
  // grant; kept in the goal's record until the server confirms it.
  using Prediction = CollectionPrediction;
  // `resent`: a confirmation sent again at a later start (ApplyResentGrant).
  void SendCollection(const std::string& missionId, double progress, std::optional<Prediction> predicted, Action done,
                      Action refused = {}, bool resent = false);
  void OnRefused(const std::string& missionId, const Backend::CloudScriptResponse& refusal, const Action& refused);
  void OnCollected(const std::string& missionId, const Backend::RunGrantResponse& reply,
                   const std::optional<Prediction>& predicted, Action done, bool resent);
  // False (with the "Server Error!" pop-up) when the server granted otherwise.
  static bool MatchesPrediction(const Backend::RunGrantResponse& reply, const Prediction& predicted);
  void ResendPendingCollections();
  // A confirmation sent again at a later start, granted only now: the device
  // granted it to itself when it collected, and the views it credited are in
  // the saved record; only what the server holds is added (the inventory
  // fetched at this start lacks it).
  void ApplyResentGrant(const std::string& missionId, const Backend::RunGrantResponse& reply,
                        const std::optional<Prediction>& predicted);

  WorldData* record_ = nullptr;  // the world record the lists point into
  MissionWorldState worldState_;
  std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace Scripts
