#pragma once
// NotEnoughCardsWindow: offers to buy the cards a vidling or game lacks for its next rank.
#include <functional>

#include "core/item_instance.h"
#include "screens/window.h"

namespace Scripts::UI {

class NotEnoughCardsWindow : public Window {
  VH_COMPONENT(NotEnoughCardsWindow, Window)

 public:
  // Fills the window; the caller has shown it. onDone runs after a confirmed purchase.
  void SetData(const ItemInstance& item, std::function<void()> onDone);
};

}  // namespace Scripts::UI
