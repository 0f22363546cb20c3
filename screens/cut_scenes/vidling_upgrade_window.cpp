#include "screens/cut_scenes/vidling_upgrade_window.h"

namespace Scripts::UI {

void VidlingUpgradeWindow::StartAnimation(const ItemInstance&, std::function<void()> onDone) {
  if (onDone) onDone();
}

}  // namespace Scripts::UI
