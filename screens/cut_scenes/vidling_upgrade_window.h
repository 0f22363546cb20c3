#pragma once
// VidlingUpgradeWindow: the cut-scene that celebrates a vidling's rank-up.
#include <functional>

#include "core/item_instance.h"
#include "screens/window.h"

namespace Scripts::UI {

class VidlingUpgradeWindow : public Window {
  VH_COMPONENT(VidlingUpgradeWindow, Window)

 public:
  // The caller has shown the window and raised the rank; onDone runs once, when it closes.
  void StartAnimation(const ItemInstance& item, std::function<void()> onDone);
};

}  // namespace Scripts::UI
