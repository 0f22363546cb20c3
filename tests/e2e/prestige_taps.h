#pragma once
// The player's taps through the prestige presentation, for the runs that
// prestige: the level-up screen and the subscriber counter each wait for one
// tap on the background at their end.
#include <functional>

#include "tests/e2e/game_harness.h"

namespace E2E {

// Taps the background when the level-up screen or the subscriber counter is
// on top and waits for its tap; true when it tapped.
bool TapPrestigeScreens();

// Steps frames, tapping through the presentation, until `done` holds.
bool StepThroughPrestige(GameSession& session, const std::function<bool()>& done, int maxFrames = 3000);

}  // namespace E2E
