#include "core/prestige.h"

#include <fmt/format.h>

#include "backend/analytics/orr_analytics.h"
#include "backend/call_layer/backend_wrappers.h"
#include "backend/game_settings.h"
#include "backend/backend_client.h"
#include "backend/rules/run_rules.h"
#include "backend/save_game.h"
#include "core/catalog.h"
#include "core/gacha.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/game.h"
#include "core/neighbour_services.h"
#include "core/prestige_grant.h"
#include "core/reward_presentation.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "toolkit/action_extensions.h"
#include "toolkit/orr_time.h"

namespace Scripts {
namespace {

// A world record dropped by a prestige stays alive here until the reload
// replaces it, so nothing points at freed memory and the calls made before
// the reload still carry the session's parameters.
WorldData& DroppedRecord() {
  static WorldData record;
  return record;
}

std::string InvariantNumber(double value) { return fmt::format("{}", value); }

}  // namespace

int32_t Prestige::SavedPrestigeCount(const std::string& worldId) {
  if (!SaveGame::GlobalData) return 0;
  const auto& counts = SaveGame::GlobalData->WorldIdToPrestigeCount;
  auto it = counts.find(worldId);
  return it == counts.end() ? 0 : it->second;
}

std::string Prestige::PlayerId() const { return Game::BackendPlayerId(); }

void Prestige::WorldInitialize() {
  const Worlds* worlds = Worlds::Instance();
  if (!worlds || !worlds->ActiveWorldConfig || !SaveGame::GlobalData) return;
  const std::string& id = worlds->ActiveWorldConfig->Id;
  CurrentPrestige = SaveGame::GlobalData->WorldIdToPrestigeCount[id];
  PrestigeConfig = worlds->GetWorldPrestigeConfig(CurrentPrestige);
  if (id == GameSettings::SettingsOrDefaults().MainWorldId) MainWorldPrestige = CurrentPrestige;
}

std::pair<int32_t, int32_t> Prestige::GetProgress() const {
  const int32_t collected =
      SaveGame::ActiveWorldData ? static_cast<int32_t>(SaveGame::ActiveWorldData->CompletedMissions.size()) : 0;
  const Worlds* worlds = Worlds::Instance();
  const int32_t cost = worlds && worlds->WorldPrestigeConfigs ? worlds->WorldPrestigeConfigs->PrestigeCost : 0;
  return {collected, cost};
}

bool Prestige::CanPrestige() const {
  const Worlds* worlds = Worlds::Instance();
  if (!worlds || !worlds->WorldPrestigeConfigs || !SaveGame::ActiveWorldData) return false;
  const auto [collected, cost] = GetProgress();
  return collected >= cost;
}

void Prestige::ReplayPending() {
  using PrestigeStatus::ReplayDecision;
  std::optional<PrestigeStatusRecord> record = PrestigeStatus::Load();
  const std::optional<int> saved =
      record ? std::optional<int>(SavedPrestigeCount(record->WorldId)) : std::nullopt;
  switch (PrestigeStatus::Decide(PrestigeStatus::Pending(), record, saved)) {
    case ReplayDecision::None:
      return;
    case ReplayDecision::ClearOnly:
      Engine::Log::Info("The waiting prestige already took place; clearing its status");
      PrestigeStatus::Clear();
      return;
    case ReplayDecision::GiveUp:
      Engine::Log::Error("Giving up a waiting prestige that cannot be replayed");
      PrestigeStatus::Clear();
      return;
    case ReplayDecision::Replay:
      break;
  }
  const Worlds* worlds = Worlds::Instance();
  if (!worlds || !worlds->ActiveWorldConfig || worlds->ActiveWorldConfig->Id != record->WorldId) {
    // Only the world the prestige left can be reset; another start in it settles it.
    Engine::Log::Warning("The waiting prestige of " + record->WorldId + " waits for that world to load");
    return;
  }
  record->Attempts += 1;
  PrestigeStatus::Store(*record);
  PrestigeMethod({}, true);
}

void Prestige::PrestigeMethod(Action done, bool retry) {
  if (PrestigeInProgress) {
    Engine::Log::Info("A prestige is already running");
    return;
  }
  Worlds* worlds = Worlds::Instance();
  Economy* economy = Economy::Instance();
  SaveGame* save = SaveGame::Instance();
  if (!worlds || !worlds->ActiveWorldConfig || !economy || !SaveGame::GlobalData || !SaveGame::ActiveWorldData) {
    Engine::Log::Error("Cannot prestige while no world is loaded");
    return;
  }
  std::optional<PrestigeStatusRecord> record;
  if (retry) {
    record = PrestigeStatus::Load();
    if (!record) {
      Engine::Log::Error("No waiting prestige to replay");
      return;
    }
  } else if (!CanPrestige()) {
    const auto [collected, cost] = GetProgress();
    Engine::Log::Warning(fmt::format("Cannot prestige yet: {} of {} goals collected", collected, cost));
    return;
  }

  const Configs::WorldConfig world = *worlds->ActiveWorldConfig;
  const int32_t before = retry ? record->CountBefore : CurrentPrestige;
  const std::optional<Configs::WorldPrestigeConfigs> row = worlds->GetWorldPrestigeConfig(before);
  const double totalViews = retry ? record->TotalViews : economy->Balance(Economy::ActiveTotalWorldCurrency());
  const std::optional<int32_t> subs =
      row ? RunRules::SubscribersForViews(totalViews, row->SubModifier, row->MinSubs) : std::nullopt;
  if (!subs) {
    Engine::Log::Error(fmt::format("Cannot prestige: no subscribers for {} views on prestige {}", totalViews, before));
    return;
  }

  // 1-4: the run is over; nothing is saved until the server has answered.
  if (save) save->AllowedToSave = false;
  PrestigeInProgress = true;
  totalViews_ = totalViews;
  addedSubs_ = *subs;
  previousTotalSubs_ = static_cast<int32_t>(economy->Currencies[SubscriberCurrency]);
  // A replay learns from the server whether the subscribers are new.
  if (!retry) economy->Deposit(SubscriberCurrency, addedSubs_, "Prestige");
  // The subscribers' icons fly from the screen's centre; they deposit nothing more.
  if (Gacha* gacha = Gacha::Instance()) gacha->QueueCurrencySpray(SubscriberCurrency, 20, 0, "prestige", {0, 0});

  // 6-8: the world's views go, its record is dropped and its count rises.
  economy->Currencies.erase(Economy::ActiveWorldCurrency());
  WorldData& record0 = *SaveGame::ActiveWorldData;
  const double gameTime = SaveGame::GlobalData->GameTime - record0.GameStartTime;
  const double realTime = Orrindale::OrrTime::GetTime() - record0.RealStartTime;
  // Moved, not copied: what still points into the record's lists (the goals'
  // save data) stays valid until the world reloads.
  DroppedRecord() = std::move(record0);
  for (auto it = SaveGame::WorldData.begin(); it != SaveGame::WorldData.end(); ++it) {
    if (&it->second != SaveGame::ActiveWorldData) continue;
    SaveGame::WorldData.erase(it);
    break;
  }
  SaveGame::ActiveWorldData = &DroppedRecord();
  SaveGame::GlobalData->WorldIdToPrestigeCount[world.Id] = before + 1;

  // 9-11: wait for the reload and the reply, with the loading screen up.
  reply_.reset();
  replaying_ = record;
  loadingWorld_ = true;
  waitingForServer_ = true;
  ScreenServices& screens = Neighbours::Screens();
  screens.LoadingScreenSetProgress(0, 0);
  screens.LoadingScreenSetLoadingText("Leveling Up...");
  screens.LoadingScreenShow();
  StartRoutine(PrestigeRoutine(std::move(done)));

  // 12: analytics name the count the run had.
  std::string incomplete;
  for (const auto& id : Neighbours::Meta().MissionsActiveIds()) incomplete += (incomplete.empty() ? "" : ", ") + id;
  const ::Orrindale::AnalyticsParameters parameters{{"incomplete_missions", incomplete},
                                                    {"game_time_to_complete", InvariantNumber(gameTime)},
                                                    {"real_time_to_complete", InvariantNumber(realTime)}};
  ::Orrindale::OrrAnalytics::SendEvent(fmt::format("prestige_{:03}", before), parameters);
  ::Orrindale::OrrAnalytics::SendEvent("prestiged", parameters);

  // 13: the server call, the same request again on a replay.
  Backend::ServerScriptRequest<PrestigeRequest> request;
  request.FunctionName = FunctionName;
  request.GeneratePlayStreamEvent = true;
  request.FunctionParameter.Seed = retry ? record->Seed : RunRules::PrestigeSeed(before, PlayerId());
  request.FunctionParameter.TotalViews = totalViews;
  PrestigeStatusRecord status{world.Id, before, request.FunctionParameter.Seed, totalViews,
                              retry ? record->Attempts : 0};
  if (auto* wrappers = Backend::BackendWrappers::Instance()) {
    wrappers->ExecuteAzureFunction<Backend::RunGrantResponse>(
        std::move(request), [self = Engine::Handle<Prestige>(this), retry](const Backend::RunGrantResponse& reply) {
          if (Prestige* prestige = self.Get()) prestige->OnServerReply(reply, retry);
        });
  } else {
    Engine::Log::Error("No call layer to send the prestige");
  }
  PrestigeStatus::Store(status);

  // 14: the world starts again at the new count (after the reply: the load
  // waits for the call queue).
  worlds->LoadWorld(world, std::nullopt, [self = Engine::Handle<Prestige>(this)] {
    if (Prestige* prestige = self.Get()) prestige->loadingWorld_ = false;
  });
}

void Prestige::OnServerReply(const Backend::RunGrantResponse& reply, bool retry) {
  if (SaveGame* save = SaveGame::Instance()) save->AllowedToSave = true;
  Engine::Log::Info("Successfully prestiged on the server!");
  if (retry && !reply.Replayed) {
    // The first call never reached the server: its subscribers are new.
    if (Economy* economy = Economy::Instance()) economy->Deposit(SubscriberCurrency, reply.Subscribers, "Prestige");
  }
  if (retry && reply.Replayed) previousTotalSubs_ -= reply.Subscribers;  // already in the fetched balance
  if (!retry && reply.Replayed) {
    // The server had taken this prestige before (a replay given up): the
    // fetched balance holds its subscribers, so the deposit made now goes.
    if (Economy* economy = Economy::Instance()) economy->Withdraw(SubscriberCurrency, addedSubs_, "Prestige");
    previousTotalSubs_ -= reply.Subscribers;
  }
  addedSubs_ = reply.Subscribers;
  reply_ = reply;
  waitingForServer_ = false;
}

Engine::Routine Prestige::PrestigeRoutine(Action done) {
  co_await Engine::Wait::While([this] { return loadingWorld_; });
  Economy* economy = Economy::Instance();
  if (economy) economy->Deposit(Economy::ActiveWorldCurrency(), 0);

  ScreenServices& screens = Neighbours::Screens();
  bool levelUpDone = false;
  const int32_t from = previousTotalSubs_;
  const int32_t to = previousTotalSubs_ + addedSubs_;
  screens.LevelUpScreenShow(from, to, [&levelUpDone] { levelUpDone = true; });
  co_await Engine::Wait::Seconds(0.5);
  screens.LoadingScreenHide();
  co_await Engine::Wait::Until([&levelUpDone] { return levelUpDone; });
  bool counterDone = false;
  screens.SubCounterScreenShow(from, to, totalViews_, [&counterDone] { counterDone = true; });
  co_await Engine::Wait::Until([&counterDone] { return counterDone; });

  CurrentPrestige = SavedPrestigeCount(Worlds::Instance() && Worlds::Instance()->ActiveWorldConfig
                                           ? Worlds::Instance()->ActiveWorldConfig->Id
                                           : std::string());
  if (Worlds* worlds = Worlds::Instance()) PrestigeConfig = worlds->GetWorldPrestigeConfig(CurrentPrestige);
  Gacha* gacha = Gacha::Instance();
  const Catalog* catalog = Catalog::Instance();
  if (gacha && catalog && PrestigeConfig) gacha->StartRewardAnimation(catalog->Find(PrestigeConfig->PrestigeReward));

  co_await Engine::Wait::While([this] { return waitingForServer_; });
  const Backend::RunGrantResponse reply = reply_.value_or(Backend::RunGrantResponse{});
  const bool nothing = reply.ItemGrantResults.empty() && reply.Currencies.empty();
  if (nothing) {
    if (Gacha* g = Gacha::Instance()) g->CancelRewardAnimation();
  } else if (reply.Replayed) {
    // Granted when the server first handled it; the inventory fetched at
    // this start already holds it, so the cards are only shown.
    Engine::Log::Info("The replayed prestige reward was granted before");
    RunGrants::ApplyServerGrant(reply, "prestige", true);
  } else {
    RunGrants::ApplyServerGrant(reply, "prestige");
  }
  PrestigeInProgress = false;
  replaying_.reset();
  Orrindale::ActionExtensions::SafeFire(PrestigeFinished);
  PrestigeStatus::Clear();
  co_await Engine::Wait::While(
      [&screens] { return screens.PrestigeRevealRunning() || RewardPresentation::Current().RevealRunning(); });
  if (done) done();
}

}  // namespace Scripts
