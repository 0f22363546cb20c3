#pragma once
// The scripted player lives with the game (the autoplay plays through it);
// end-to-end tests include it from here, with the tests' own harness.
#include <string>

#include "game/autoplay/scripted_player.h"
#include "tests/e2e/game_harness.h"

namespace E2E {

// A picture of the docs: writes the player's last frame as Shot does (a
// player without a shots folder writes into <build>/doc-pictures) and checks
// it against docs/images/<name>.png (tests/support/doc_pictures.h).
//   DocShot(player, "games-fresh-world");
void DocShot(ScriptedPlayer& player, const std::string& name);

}  // namespace E2E
