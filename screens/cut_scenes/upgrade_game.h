#pragma once
// UpgradeGame: the cut-scene that celebrates a game card's rank-up.
#include <functional>

#include "core/item_instance.h"
#include "engine/ui/sprite.h"
#include "screens/window.h"

namespace Scripts::UI {

class UpgradeGame : public Window {
  VH_COMPONENT(UpgradeGame, Window)

 public:
  // The caller has shown the window and raised the card's rank; onDone runs when it closes.
  void StartAnimation(const ItemInstance& game, Engine::SpritePtr room, Engine::SpritePtr oldComputer,
                      Engine::SpritePtr newComputer, int newLevel, std::function<void()> onDone);
};

}  // namespace Scripts::UI
