#include "screens/cut_scenes/upgrade_game.h"

namespace Scripts::UI {

void UpgradeGame::StartAnimation(const ItemInstance&, Engine::SpritePtr, Engine::SpritePtr, Engine::SpritePtr, int,
                                 std::function<void()> onDone) {
  if (onDone) onDone();
}

}  // namespace Scripts::UI
