#include "screens/library/game_library_panel.h"

namespace Scripts::UI {

void GameLibraryPanel::Refresh() {}

}  // namespace Scripts::UI
