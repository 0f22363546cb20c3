#pragma once
// The scene "Main": the game object, every application-lifetime service and
// the system overlays. Game::Reload loads it again.
#include "game/game_app.h"

namespace Vidhouse {

void RegisterMainScene(const GameOptions& options);

}  // namespace Vidhouse
