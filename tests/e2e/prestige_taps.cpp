/*
 * Clicks the background for the level-up screen or the subscriber counter, whichever is on top and
 * waiting for its tap. StepThroughPrestige makes that attempt inside the session's stop condition,
 * before asking done, so a run gets past both screens by itself.
 */
#include "tests/e2e/prestige_taps.h"

#include "screens/prestige/level_up_screen.h"
#include "screens/prestige/sub_counter_screen.h"
#include "screens/window_manager.h"

namespace E2E {

bool TapPrestigeScreens() {
  using namespace Scripts::UI;
  WindowManager* manager = WindowManager::Instance();
  Window* top = manager ? manager->TopWindow() : nullptr;
  if (!top) return false;
  auto* levelUp = dynamic_cast<LevelUpScreen*>(top);
  auto* counter = dynamic_cast<SubCounterScreen*>(top);
  if ((levelUp && levelUp->WaitingForTap()) || (counter && counter->WaitingForTap())) {
    manager->BackgroundClicked();
    return true;
  }
  return false;
}

bool StepThroughPrestige(GameSession& session, const std::function<bool()>& done, int maxFrames) {
  return session.StepUntil(
      [&done] {
        TapPrestigeScreens();
        return done();
      },
      maxFrames);
}

}  // namespace E2E
