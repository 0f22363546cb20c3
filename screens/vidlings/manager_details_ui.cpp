#include "screens/vidlings/manager_details_ui.h"

namespace Scripts::UI {

void ManagerDetailsUI::SetData(const ItemInstance&) {}

}  // namespace Scripts::UI
