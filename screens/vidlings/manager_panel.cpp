#include "screens/vidlings/manager_panel.h"

namespace Scripts::UI {

void ManagerPanel::Refresh() {}

void ManagerPanel::RefreshManager(const ItemInstance&) {}

}  // namespace Scripts::UI
