/*
 * Chooses which goals run in the active world, moves their progress and collects their rewards
 * with the server's confirmation. ReifyMissions pairs config rows with the world's save records
 * and fills the active slots; currency, item and per-frame updates then write progress through the
 * instances into those records. Collecting marks the mission completed on the device, grants the
 * reward locally from a seed, and sends a call whose reply or refusal ends in OnCollected or
 * OnRefused. A mission id listed as completed whose record still exists is a collection awaiting
 * confirmation. Instances hold pointers into the save record's list, so they must be rebuilt when
 * that list changes, and RecordIsCurrent guards their use after the record is replaced.
 */
#include "meta/missions.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "backend/analytics/orr_analytics.h"
#include "backend/call_layer/backend_wrappers.h"
#include "backend/call_layer/call_layer_hooks.h"
#include "backend/config/config.h"
#include "backend/game_settings.h"
#include "backend/backend_client.h"
#include "backend/rules/run_rules.h"
#include "backend/save_game.h"
#include "core/catalog.h"
#include "core/gacha.h"
#include "core/neighbour_services.h"
#include "engine/core/application.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/game.h"
#include "core/game_definitions.h"
#include "core/prestige.h"
#include "core/prestige_grant.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "meta/mission_hookups.h"
#include "toolkit/action_extensions.h"
#include "toolkit/enum_extensions.h"
#include "toolkit/orr_format.h"
#include "toolkit/orr_time.h"

namespace Scripts {
namespace {

using Configs::MissionPosition;
using Configs::MissionType;

// Anything but the three named positions is reported as ANY. The name goes into analytics events
// only.
const char* PositionName(MissionPosition position) {
  switch (position) {
    case MissionPosition::LEFT: return "LEFT";
    case MissionPosition::MIDDLE: return "MIDDLE";
    case MissionPosition::RIGHT: return "RIGHT";
    default: return "ANY";
  }
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

double GameTime() { return SaveGame::GlobalData ? SaveGame::GlobalData->GameTime : 0; }

std::string PlayerId() { return Game::BackendPlayerId(); }

// The search resumes after the inserted text, so a replacement that itself contains the
// placeholder is not expanded again and cannot loop.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

std::string PlainNumber(double value) { return fmt::format("{}", value); }

// Flattens a map for the mismatch log: a to 1 and b to 2 gives "a, 1, b, 2".
template <class Map>
std::string Describe(const Map& map) {
  std::string out;
  for (const auto& [key, value] : map) out += (out.empty() ? "" : ", ") + fmt::format("{}, {}", key, value);
  return out;
}

// The server-side counterpart of Describe, in the same format. An item without a use count is
// printed with 0.
std::string DescribeGranted(const Backend::GrantItemsResponse& reply) {
  std::string out;
  for (const auto& item : reply.ItemGrantResults)
    out += (out.empty() ? "" : ", ") + fmt::format("{}, {}", item.ItemId, item.UsesIncrementedBy.value_or(0));
  return out;
}

}  // namespace

// For EarnSoftCurrency the target is the amount StartClocks worked out and stored in the save
// record, not the config's number, which only feeds that calculation. Without a save record the
// target is 0.
double MissionInstance::AmountRequired() const {
  if (Config.MissionType == MissionType::EarnSoftCurrency) return SaveData ? SaveData->MissionData : 0;
  return Config.AmountRequired;
}

// Finds the description for the mission's type, picks a wording, then fills its placeholders. A
// name that can't be resolved leaves its placeholder in the text and the description's own icon in
// place. The result is empty when there is no Missions instance or no description for the type.
std::pair<Engine::SpritePtr, std::string> MissionInstance::GetObjective() const {
  const Missions* missions = Missions::Instance();
  if (!missions) return {};
  const MissionDescription* description = nullptr;
  for (const auto& d : missions->Descriptions)
    if (d.Type == Config.MissionType) {
      description = &d;
      break;
    }
  if (!description) return {};
  std::string text = description->DefaultDescription;
  // Without a target string the default wording stays. With one, an amount of 1 or less takes the
  // singular wording and 2 takes the plural.
  if (!Config.StringData.empty())
    text = AmountRequired() > 1 ? description->PluralTargetedDescription : description->SingularTargetedDescription;
  Engine::SpritePtr icon = description->Icon;
  const auto* definitions = UI::GameDefinitions::Instance();
  auto currencyTarget = [&](const std::string& code) {
    if (!definitions) return;
    if (auto currency = definitions->GetCurrencyDefinition(code)) {
      ReplaceAll(text, "{target}", currency->DisplayName);
      icon = currency->Icon;
    }
  };
  switch (Config.MissionType) {
    case MissionType::EarnCurrency:
    case MissionType::SpendCurrency:
      currencyTarget(Config.StringData);
      break;
    case MissionType::ReachLevelWithGenerators:
      ReplaceAll(text, "{target}", Config.StringData);
      icon = missions->GenericGeneratorIcon;
      break;
    case MissionType::EarnSoftCurrency:
      // The currency is looked up only while a world is active.
      if (Worlds::Instance() && Worlds::Instance()->ActiveWorldConfig) currencyTarget(Economy::ActiveWorldCurrency());
      // Uses the same stored target as AmountRequired, so the text and the completion test agree.
      // {amount}, replaced at the end, would show that number unformatted.
      ReplaceAll(text, "{views}", Orrindale::Orr::FormatDouble(SaveData ? SaveData->MissionData : 0, 4, 2, " ", false));
      break;
    default: {
      if (Config.StringData.empty()) break;
      int slot = 0;
      const auto& data = Config.StringData;
      auto [end, ec] = std::from_chars(data.data(), data.data() + data.size(), slot);
      // The string counts as a generator index only if all of it parses: "3" means generators[3],
      // while "3a" or a number too large for an int goes to the ItemObjective hook as an item id.
      // "-1" does parse, and the range check below rejects it.
      if (ec == std::errc() && end == data.data() + data.size()) {
        // An index past the active generators names nothing: the text keeps its placeholder.
        const auto& generators = missions->WorldState().Generators;
        if (slot >= 0 && static_cast<size_t>(slot) < generators.size()) {
          ReplaceAll(text, "{target}", generators[slot].DisplayName);
          icon = generators[slot].Icon;
        }
      } else if (MissionHookups::Calls().ItemObjective) {
        if (auto item = MissionHookups::Calls().ItemObjective(data)) {
          ReplaceAll(text, "{target}", item->second);
          icon = item->first;
        }
      }
    }
  }
  ReplaceAll(text, "{amount}", PlainNumber(AmountRequired()));
  return {icon, text};
}

// Reads the save directly, so it needs no built mission list. With no world loaded it returns a
// shared empty list, which keeps the returned reference valid.
const std::vector<std::string>& Missions::CompletedMissions() {
  static const std::vector<std::string> none;
  return SaveGame::ActiveWorldData ? SaveGame::ActiveWorldData->CompletedMissions : none;
}

// Takes the same three inputs as the seed in CompleteMission, so for equal prestige, mission and
// player it matches the seed the reward is opened with. The cast changes only the sign reading:
// 4294967295 becomes -1.
int32_t Missions::GetMissionChestSeed(const std::string& missionId, int prestige, const std::string& playerId) {
  return static_cast<int32_t>(RunRules::MissionSeed(prestige, missionId, playerId));
}

// Compares the record the instances were built from with the one now active. Once they differ, the
// SaveData pointers belong to the old record and must not be followed until ReifyMissions has run
// again.
bool Missions::RecordIsCurrent() const { return record_ && SaveGame::ActiveWorldData == record_; }

// The order matters. The slot count caps what ReifyMissions activates, and ReifyMissions sets
// record_, without which progress reports and ResendPendingCollections return at once. If the
// prestige has no config row, the slot count keeps its current value.
void Missions::Initialize() {
  const Worlds* worlds = Worlds::Instance();
  const Prestige* prestige = Prestige::Instance();
  if (worlds && prestige)
    if (auto row = worlds->GetWorldPrestigeConfig(prestige->CurrentPrestige)) MaxActiveMissionCount = row->MaxActiveMissions;
  MissionHookups::Refresh(*this);
  ReifyMissions(true);
  unsubscribe_ = MissionHookups::Subscribe(*this);
  ResendPendingCollections();
}

// Drops the instances and builds new ones from config and save. Call it after anything that adds
// to or removes from the record's mission list, as OnCollected does. `isInit` allows
// auto-completion of rows that are new to an existing world.
void Missions::ReifyMissions(bool isInit) {
  InactiveMissions.clear();
  ActiveMissions.clear();
  record_ = SaveGame::ActiveWorldData;
  const Configs::Config* config = Configs::Config::Instance();
  const Worlds* worlds = Worlds::Instance();
  const Prestige* prestige = Prestige::Instance();
  if (!record_ || !config || !worlds || !worlds->ActiveWorldConfig) {
    // Listeners are told even here, since both lists have just been emptied.
    Orrindale::ActionExtensions::SafeFire(MissionsUpdated);
    return;
  }
  WorldData& record = *record_;
  // Must be read before the loop below adds records, or a brand-new world would look like an
  // existing one and its AutoCompleteIfNew missions would start out reached.
  const bool worldExists = !record.Missions.empty() || !record.CompletedMissions.empty();
  const bool autoComplete = isInit && worldExists;
  const int rowPrestige = prestige && prestige->PrestigeConfig ? prestige->PrestigeConfig->Prestige : 0;
  const std::string bucket = GameSettings::SettingsOrDefaults().BucketName.value_or("");

  // Records first, then instances: appending may move the list, and the
  // instances point into it.
  std::vector<const Configs::MissionConfig*> rows;
  for (const auto& row : config->Missions) {
    if (row.World != worlds->ActiveWorldConfig->ConfigId || row.Prestige != rowPrestige) continue;
    // This also skips collections the server has not confirmed yet, so their kept records get no
    // new instance.
    if (std::find(record.CompletedMissions.begin(), record.CompletedMissions.end(), row.Id) !=
        record.CompletedMissions.end())
      continue;
    // A row from another bucket is left out unless it is marked AlwaysAdd. A player with no bucket
    // name matches rows whose bucket is empty.
    if (!row.AlwaysAdd && row.Bucket != bucket) continue;
    rows.push_back(&row);
    const bool known = std::any_of(record.Missions.begin(), record.Missions.end(),
                                   [&](const MissionSaveData& m) { return m.MissionId == row.Id; });
    if (known) continue;
    MissionSaveData fresh;
    fresh.MissionId = row.Id;
    if (autoComplete && row.AutoCompleteIfNew) fresh.MissionProgress = row.AmountRequired;
    record.Missions.push_back(fresh);
    if (row.ProgressInactive) {
      // A temporary instance that only lets StartClocks write into the new record. Its pointer is
      // used before the next push_back can move the list. Activate later leaves these clocks
      // alone, so progress made while inactive is timed from here.
      MissionInstance clocks(row, &record.Missions.back());
      StartClocks(clocks);
    }
  }
  for (const auto* row : rows) {
    auto it = std::find_if(record.Missions.begin(), record.Missions.end(),
                           [&](const MissionSaveData& m) { return m.MissionId == row->Id; });
    auto instance = std::make_shared<MissionInstance>(*row, &*it);
    (it->Acitve ? ActiveMissions : InactiveMissions).push_back(std::move(instance));
  }

  // First pass: one mission per named position.
  for (size_t i = 0; i < InactiveMissions.size() && static_cast<int>(ActiveMissions.size()) < MaxActiveMissionCount;) {
    // With three slots, LEFT active and a second LEFT and a MIDDLE waiting, this pass steps over
    // the LEFT and activates the MIDDLE; the second pass then gives the last slot to the waiting
    // LEFT. ANY never counts as taken.
    MissionInstance& candidate = *InactiveMissions[i];
    const auto position = candidate.Config.Position;
    const bool taken = position != MissionPosition::ANY &&
                       std::any_of(ActiveMissions.begin(), ActiveMissions.end(),
                                   [&](const MissionPtr& m) { return m->Config.Position == position; });
    if (taken) {
      ++i;
      continue;
    }
    MissionPtr moved = InactiveMissions[i];
    // The index is not advanced after an erase, because the next candidate has moved into this
    // place.
    InactiveMissions.erase(InactiveMissions.begin() + static_cast<std::ptrdiff_t>(i));
    Activate(*moved);
    ActiveMissions.push_back(std::move(moved));
  }
  // Second pass: fill the free slots whatever the position.
  while (static_cast<int>(ActiveMissions.size()) < MaxActiveMissionCount && !InactiveMissions.empty()) {
    MissionPtr moved = InactiveMissions.front();
    InactiveMissions.erase(InactiveMissions.begin());
    Activate(*moved);
    ActiveMissions.push_back(std::move(moved));
  }
  // Orders by the numeric value of the position. Missions that share a position keep their
  // relative order, which the second pass makes possible.
  std::stable_sort(ActiveMissions.begin(), ActiveMissions.end(), [](const MissionPtr& a, const MissionPtr& b) {
    return static_cast<int>(a->Config.Position) < static_cast<int>(b->Config.Position);
  });
  if (MissionsUpdated.HasListeners()) Orrindale::ActionExtensions::SafeFire(MissionsUpdated);
}

// The event is tied to the flag's change, so a mission already active in the save is not reported
// as started again.
void Missions::Activate(MissionInstance& mission) {
  if (!mission.SaveData->Acitve)
    ::Orrindale::OrrAnalytics::SendEvent(
        "mission_started", {{"mission", mission.Config.Id}, {"mission_position", PositionName(mission.Config.Position)}});
  mission.SaveData->Acitve = true;
  if (!mission.Config.ProgressInactive) StartClocks(mission);
}

// Records the start times that the completion event subtracts from. For EarnSoftCurrency it also
// fixes the target, so a later change in earnings doesn't move the goal.
void Missions::StartClocks(MissionInstance& mission) {
  MissionSaveData& save = *mission.SaveData;
  save.RealTimeStarted = Orrindale::OrrTime::GetTime();
  save.GameTimeStarted = GameTime();
  if (mission.Config.MissionType != MissionType::EarnSoftCurrency) return;
  const auto& simulate = MissionHookups::Calls().SimulateTimeAway;
  // If the hook returns 0.4 here, that is below 1, so it is asked again with `true` and that
  // result becomes the target. Without a hook the target is 0.
  save.MissionData = simulate ? simulate(mission.Config.AmountRequired, false) : 0;
  // Nothing runs on its own yet: as if every generator were automated.
  if (save.MissionData < 1 && simulate) save.MissionData = simulate(mission.Config.AmountRequired, true);
}

void Missions::UpdateMissions() {
  if (!RecordIsCurrent()) return;
  MissionHookups::Refresh(*this);
  for (const auto& mission : ActiveMissions) UpdateMission(*mission);
}

void Missions::UpdateMission(MissionInstance& mission) {
  if (!RecordIsCurrent() || !mission.SaveData) return;
  // An empty result means this type is not measured per frame, and the progress added up by
  // ApplyReport stays as it is.
  if (auto progress = MissionProgress::FrameProgress(mission.Config, mission.AmountRequired(), worldState_))
    mission.SaveData->MissionProgress = *progress;
}

// Passes one report to the active missions, and to inactive ones only if their config lets them
// progress while inactive.
void Missions::ProgressMissions(MissionType type, double amount, const std::string& data) {
  if (type == MissionType::INVALID) {
    Engine::Log::Error("Mission type invalid.");
    return;
  }
  // A report that arrives while the record is being replaced (a prestige) has nothing to move.
  if (!RecordIsCurrent()) return;
  for (const auto& mission : ActiveMissions) ApplyReport(*mission, type, amount, data);
  for (const auto& mission : InactiveMissions)
    if (mission->Config.ProgressInactive) ApplyReport(*mission, type, amount, data);
}

// Adds the amount and, on first reaching the target, stores the completion times and sends the
// event. With 8 of 10 done, a report of 3 gives 11 and completes it; later reports still add up,
// but FiredMissionCompleted stops a second event.
void Missions::ApplyReport(MissionInstance& mission, MissionType type, double amount, const std::string& data) {
  if (!MissionProgress::Matches(mission.Config, type, data)) return;
  MissionSaveData& save = *mission.SaveData;
  save.MissionProgress += amount;
  if (mission.AmountRequired() > save.MissionProgress || save.FiredMissionCompleted) return;
  const double gameTime = GameTime();
  const double realTime = Orrindale::OrrTime::GetTime();
  save.GameTimeCompleted = gameTime;
  save.RealTimeCompleted = realTime;
  ::Orrindale::OrrAnalytics::SendEvent("mission_completed",
                                       {{"mission", mission.Config.Id},
                                        {"game_time_to_complete", PlainNumber(gameTime - save.GameTimeStarted)},
                                        {"real_time_to_complete", PlainNumber(realTime - save.RealTimeStarted)},
                                        {"is_active", TrueFalse(save.Acitve)}});
  save.FiredMissionCompleted = true;
}

// Turns a balance change into reports: -5 is 5 spent, +5 is 5 earned. A gain in the active world's
// own currency is reported a second time as EarnSoftCurrency, so both kinds of goal can move.
void Missions::CurrencyChanged(const std::string& currency, double change) {
  if (!(change >= 0)) {
    ProgressMissions(MissionType::SpendCurrency, -change, currency);
    return;
  }
  ProgressMissions(MissionType::EarnCurrency, change, currency);
  const Worlds* worlds = Worlds::Instance();
  if (worlds && worlds->ActiveWorldConfig && currency == Economy::GetWorldCurrency(worlds->ActiveWorldConfig->Id))
    ProgressMissions(MissionType::EarnSoftCurrency, change, currency);
}

void Missions::ItemAddedToInventory(const std::string& itemId, int count) {
  ProgressMissions(MissionType::CollectItem, count, itemId);
}

void Missions::CleanUp() {
  for (auto& remove : unsubscribe_)
    if (remove) remove();
  // Clearing the list makes a second CleanUp do nothing.
  unsubscribe_.clear();
}

bool Missions::CollectionPending(const std::string& missionId) const {
  if (!RecordIsCurrent()) return false;
  // Collected on the device, and its record kept until the server confirms.
  const auto& completed = record_->CompletedMissions;
  if (std::find(completed.begin(), completed.end(), missionId) == completed.end()) return false;
  const auto& kept = record_->Missions;
  return std::any_of(kept.begin(), kept.end(), [&](const MissionSaveData& m) { return m.MissionId == missionId; });
}

// Collects a mission in one of two ways: a first collection marks, saves, grants and sends, while
// one that was refused before only sends. `done` runs after the server's confirmation has been
// handled, `refused` after a refusal.
void Missions::CompleteMission(MissionInstance& mission, Action done, Action refused) {
  // Stops a second tap from granting the reward twice while the call is out. OnRefused clears the
  // flag; after a confirmation, ReifyMissions drops the instance.
  if (mission.Completing) return;
  if (!RecordIsCurrent() || !mission.SaveData) {
    Engine::Log::Error("Cannot collect a mission of a world that is not loaded");
    return;
  }
  mission.Completing = true;
  const Configs::MissionConfig& row = mission.Config;
  if (CollectionPending(row.Id)) {
    // Collected on the device before and refused: only the call is sent again.
    std::optional<Prediction> predicted;
    // The earlier local grant is handed over with the retry. Without it OnCollected would take the
    // reward as not yet on the device and could add the server's grant on top.
    if (auto it = refusedPredictions_.find(row.Id); it != refusedPredictions_.end()) {
      predicted = std::move(it->second);
      refusedPredictions_.erase(it);
    }
    SendCollection(row.Id, mission.SaveData->MissionProgress, std::move(predicted), std::move(done), std::move(refused));
    return;
  }
  ::Orrindale::OrrAnalytics::SendEvent("mission_collected", {{"mission", row.Id},
                                                             {"is_active", TrueFalse(mission.SaveData->Acitve)},
                                                             {"mission_position", PositionName(row.Position)}});
  const bool lerping = GameSettings::SettingsOrDefaults().Flag_GachaLerping;
  const Catalog* catalog = Catalog::Instance();
  const Backend::CatalogItem* bundle = catalog ? catalog->Find(row.RewardId) : nullptr;
  // The collection goes on without the bundle. Nothing is granted locally, the prediction stays
  // empty, and OnCollected applies the server's grant instead.
  if (!bundle) Engine::Log::Error("Could not find catalog item " + row.RewardId + " for mission " + row.Id);
  Gacha* gacha = Gacha::Instance();
  const bool isPack = row.RewardType == Configs::MissionRewardType::PACK;
  if (gacha && bundle && isPack && !lerping) gacha->StartRewardAnimation(bundle);
  // Done on the device first, so the mission is never offered again; the
  // record stays until the server confirms.
  record_->CompletedMissions.push_back(row.Id);
  // Saved before the call goes out, so that after a restart the id is found both completed and
  // with its record, which is the state ResendPendingCollections looks for.
  if (SaveGame* save = SaveGame::Instance()) save->SaveToTitleData(false);
  // The device opens the reward with the seed the server derives, grants it,
  // and compares the server's grant with it when the reply comes.
  std::optional<Prediction> predicted;
  if (gacha && bundle) {
    const int prestige = Prestige::Instance() ? Prestige::Instance()->CurrentPrestige : 0;
    const uint32_t seed = RunRules::MissionSeed(prestige, row.Id, PlayerId());
    PurchaseDisplayFlags flags;
    // Only a pack with the lerping flag off gets the visible chest opening, matching the condition
    // for StartRewardAnimation above. Other rewards, and packs with the flag on, are granted
    // silently.
    flags.silentChestAnim = lerping || !isPack;
    flags.forceChest = row.RewardType != Configs::MissionRewardType::MANAGER;
    flags.currencySilent = flags.silentChestAnim;
    const Gacha::GrantResult granted = gacha->LocalGrantBundleItemToPlayer(*bundle, seed, "mission", flags);
    predicted = Prediction{{granted.Items.begin(), granted.Items.end()},
                           {granted.Currencies.begin(), granted.Currencies.end()}};
  }
  SendCollection(row.Id, mission.SaveData->MissionProgress, std::move(predicted), std::move(done), std::move(refused));
}

// Sends the completion request and ties its two outcomes to OnCollected and OnRefused. `predicted`
// holds what the device has already granted; empty means it has granted nothing in this session.
void Missions::SendCollection(const std::string& missionId, double progress, std::optional<Prediction> predicted,
                              Action done, Action refused) {
  auto* wrappers = Backend::BackendWrappers::Instance();
  if (!wrappers) {
    Engine::Log::Error("No call layer to collect mission " + missionId);
    return;
  }
  Backend::ServerScriptRequest<Backend::MissionCompleteRequest> request;
  request.FunctionName = FunctionName;
  request.FunctionParameter.MissionId = missionId;
  request.FunctionParameter.MissionProgress = progress;
  // Must be built before the success handler below, which moves `predicted` away; this one takes
  // its own copy. The handle makes it do nothing once the Missions object is gone, and the
  // collection then stays pending in the save.
  auto refusal = [self = Engine::Handle<Missions>(this), missionId, predicted,
                  refused = std::move(refused)](const Backend::CloudScriptResponse& response) {
    if (Missions* missions = self.Get()) missions->OnRefused(missionId, response, predicted, refused);
  };
  wrappers->ExecuteAzureFunction<Backend::RunGrantResponse>(
      std::move(request),
      [self = Engine::Handle<Missions>(this), missionId, predicted = std::move(predicted),
       done = std::move(done)](const Backend::RunGrantResponse& reply) {
        // When the object is gone, a grant is applied only if the device made none itself and the
        // server had not replayed an earlier one. Either case would add the reward twice.
        if (Missions* missions = self.Get()) {
          missions->OnCollected(missionId, reply, predicted, done);
        } else if (!predicted && !reply.Replayed) {
          // The world went before the reply came: the grant still belongs to the player.
          RunGrants::ApplyServerGrant(reply, "mission");
        }
      },
      false, std::move(refusal));
}

// Keeps the local grant for the retry and makes the row collectable again. The mission stays in
// CompletedMissions, so a new tap takes the pending branch of CompleteMission.
void Missions::OnRefused(const std::string& missionId, const Backend::CloudScriptResponse& refusal,
                         std::optional<Prediction> predicted, const Action& refused) {
  Engine::Log::Error("The server refused the collection of mission " + missionId + ": " + refusal.ErrorString);
  // A reload replaces the retry, so neither the popup nor `refused` follows.
  if (refusal.ShouldClientReload) {
    Backend::Hooks().ReloadGame();
    return;
  }
  // The collection stays pending on the device; a new tap sends it again.
  if (RecordIsCurrent()) refusedPredictions_[missionId] = std::move(predicted);
  // Without this reset, CompleteMission would return at once on the next tap.
  for (const auto& list : {&ActiveMissions, &InactiveMissions})
    for (const MissionPtr& m : *list)
      if (m && m->Config.Id == missionId) m->Completing = false;
  Neighbours::Screens().ShowPopUp("Not Collected", "The server could not confirm this goal. Please try again.", "OK",
                                  "mission-collect-refused", [] { Neighbours::Screens().HidePopUp(); });
  if (refused) refused();
}

// Sends each collection that an earlier session left unconfirmed. Predictions are held in memory
// only, so none is passed, and OnCollected relies on the reply's Replayed flag to decide whether
// the reward is still to be added.
void Missions::ResendPendingCollections() {
  if (!RecordIsCurrent()) return;
  for (const auto& id : record_->CompletedMissions)
    for (const auto& m : record_->Missions)
      if (m.MissionId == id) {
        Engine::Log::Info("Confirming the collection of mission " + id + " with the server");
        SendCollection(id, m.MissionProgress, std::nullopt, {});
      }
}

// Settles a confirmed collection: removes the record, rebuilds the list, then reconciles the
// reward. With a prediction the grants are compared and nothing is added; without one, a replayed
// reply adds nothing and a fresh one is applied. The reward part also runs when the world's record
// has been replaced meanwhile.
void Missions::OnCollected(const std::string& missionId, const Backend::RunGrantResponse& reply,
                           const std::optional<Prediction>& predicted, Action done) {
  if (RecordIsCurrent()) {
    auto& list = record_->Missions;
    // Removing the record ends the pending state; the id remains in CompletedMissions, so the
    // mission isn't offered again.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const MissionSaveData& m) { return m.MissionId == missionId; }),
               list.end());
    // The erase shifts the records the instances point at, so they are rebuilt at once. `false`
    // keeps rows that appear now from being auto-completed.
    ReifyMissions(false);
  }
  // Fired after the rebuild, so listeners see the new list, and before the grants are compared, so
  // it also fires on a mismatch.
  if (MissionCompleted.HasListeners()) Orrindale::ActionExtensions::SafeFire(MissionCompleted, missionId);
  if (predicted) {
    if (!Backend::BackendWrappers::ValidateClientPredictedAgainstServer(&reply, predicted->Cards,
                                                                        predicted->Currencies)) {
      Engine::Log::Error("Client Server mismatch for mission! ClientCards: " + Describe(predicted->Cards) +
                         ", ClientCurrencies: " + Describe(predicted->Currencies) +
                         "\nServerCards: " + DescribeGranted(reply) +
                         ", ServerCurrencies: " + Describe(reply.Currencies));
      Neighbours::Screens().ShowPopUp("Server Error!", "The server ran into an issue. Please restart and try again.",
                                      "Restart", "", [] { Engine::Application::Quit(); });
      // A mismatch ends here: neither the automatic prestige nor `done` runs.
      return;
    }
  } else if (reply.Replayed) {
    // A confirmation after a restart: the server granted it the first time,
    // and the inventory fetched at this start already holds it.
    Engine::Log::Info("Mission " + missionId + " was collected before");
  } else {
    // Sent again after a restart and granted only now: nothing on the device yet.
    RunGrants::ApplyServerGrant(reply, "mission");
  }
  const Worlds* worlds = Worlds::Instance();
  Prestige* prestige = Prestige::Instance();
  // A world marked AutoPrestige moves on as soon as a confirmed collection makes the prestige
  // possible. This comes after the reward is settled, and `done` runs after it.
  if (worlds && worlds->ActiveWorldConfig && worlds->ActiveWorldConfig->AutoPrestige && prestige &&
      prestige->CanPrestige())
    prestige->PrestigeMethod({}, false);
  if (done) done();
}

}  // namespace Scripts
