#pragma once
// ManagerPanel: the vidlings tab page, one card per vidling of the world.
#include "core/item_instance.h"
#include "screens/pages/panel.h"

namespace Scripts::UI {

class ManagerPanel : public Panel {
  VH_COMPONENT(ManagerPanel, Panel)

 public:
  // Re-sorts and re-fills every card.
  void Refresh();
  // Re-fills the one card of this item; nothing when it has no card.
  void RefreshManager(const ItemInstance& item);
};

}  // namespace Scripts::UI
