#pragma once
// ManagerDetailsUI: the details window of one owned vidling or game card,
// where the player ranks it up.
#include "core/item_instance.h"
#include "screens/window.h"

namespace Scripts::UI {

class ManagerDetailsUI : public Window {
  VH_COMPONENT(ManagerDetailsUI, Window)

 public:
  // Fills the window for this item; the caller shows it.
  void SetData(const ItemInstance& item);
};

}  // namespace Scripts::UI
