#include "screens/vidlings/not_enough_cards_window.h"

namespace Scripts::UI {

void NotEnoughCardsWindow::SetData(const ItemInstance&, std::function<void()>) {}

}  // namespace Scripts::UI
