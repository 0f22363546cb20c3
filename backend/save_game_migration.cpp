/*
 * Pays out a one-time migration reward in two steps. OnGameLoaded acts only while ShowMigration is
 * set and starts the server script, whose success callback marks the record as current; OnContinue
 * later queues the reward. Both reach the outside through the hooks in Calls(), and an empty hook
 * is skipped.
 */
#include "backend/save_game_migration.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/save_game.h"

namespace Scripts {

UserMigrationCalls& UserMigration::Calls() {
  static UserMigrationCalls calls;
  return calls;
}

int UserMigration::RewardAmount(const GlobalData& data) {
  // Starting at 1 gives the minimum: no worlds pays 500, while counts 2, 5 and 3 pay 5 * 500 =
  // 2500.
  int best = 1;
  for (const auto& [world, count] : data.WorldIdToPrestigeCount) best = std::max(best, count);
  return best * RewardPerPrestige;
}

std::string UserMigration::AmountText(int amount) { return fmt::format("{0} <sprite name=Cash>", amount); }

bool UserMigration::OnGameLoaded(GlobalData& data) {
  if (!ShowMigration) return false;
  data.CompletedTutorialSteps.clear();
  UserMigrationCalls& calls = Calls();
  if (calls.SetTutorialCanvasOrder) calls.SetTutorialCanvasOrder(-1);
  if (calls.MigrateUser) {
    calls.MigrateUser([] {
      if (SaveGame::GlobalData) SaveGame::GlobalData->Version = GlobalData::CurrentVersion;
      ShowMigration = false;
    });
  }
  return true;
}

void UserMigration::OnContinue(const GlobalData& data) {
  UserMigrationCalls& calls = Calls();
  if (calls.QueueCurrencySpray) calls.QueueCurrencySpray(SprayIcons, RewardAmount(data), "HA", "user-migration");
  if (calls.SetTutorialCanvasOrder) calls.SetTutorialCanvasOrder(2);
}

}  // namespace Scripts
