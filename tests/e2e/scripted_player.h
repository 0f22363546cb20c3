#pragma once
// The scripted player lives with the game (the autoplay plays through it);
// end-to-end tests include it from here, with the tests' own harness.
#include "game/autoplay/scripted_player.h"
#include "tests/e2e/game_harness.h"
