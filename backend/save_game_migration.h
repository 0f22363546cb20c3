#pragma once
// The one-time migration reward: an account record of format version 2 or
// less gets hard currency for its highest prestige. This is the window's
// logic; the window itself comes with the screens.
#include <functional>
#include <string>

#include "backend/records/global_data.h"

namespace Scripts {

struct UserMigrationCalls {
  // The untyped server script "migrateUser" (plain DefaultParameters,
  // play-stream flag set); `onSuccess` runs when it succeeds.
  std::function<void(std::function<void()> onSuccess)> MigrateUser;
  // Tutorial.TutorialCanvas sorting order.
  std::function<void(int order)> SetTutorialCanvasOrder;
  // Gacha::QueueCurrencySpray: deposits the amount as the icons arrive.
  std::function<void(int icons, double amount, const std::string& currency, const std::string& source)>
      QueueCurrencySpray;
};

class UserMigration {
 public:
  static constexpr const char* ScriptName = "migrateUser";
  static constexpr int RewardPerPrestige = 500;
  static constexpr int SprayIcons = 15;

  static UserMigrationCalls& Calls();

  // The reward is due (set by the save game's load).
  static inline bool ShowMigration = false;

  // 500 for each prestige of the best world, at least 500.
  static int RewardAmount(const GlobalData& data);
  static std::string AmountText(int amount);

  // Game loaded: when the reward is due, resets the tutorial, calls the
  // script and returns true (the window then opens).
  static bool OnGameLoaded(GlobalData& data);
  // Continue: sprays the reward; the window then hides.
  static void OnContinue(const GlobalData& data);
};

}  // namespace Scripts
