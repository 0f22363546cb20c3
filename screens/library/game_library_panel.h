#pragma once
// GameLibraryPanel: the game library tab page, one entry per game card of the world.
#include "screens/pages/panel.h"

namespace Scripts::UI {

class GameLibraryPanel : public Panel {
  VH_COMPONENT(GameLibraryPanel, Panel)

 public:
  // Fills every entry from the cards and the rooms.
  void Refresh();
};

}  // namespace Scripts::UI
