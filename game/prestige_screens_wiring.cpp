#include "game/prestige_screens_wiring.h"

#include "screens/hud/main_shell.h"
#include "screens/prestige/prestige_screens.h"

namespace Vidhouse {

void WirePrestigeScreens() {
  static const bool builder = [] {
    Scripts::UI::MainShell::WindowBuilders().emplace_back(
        [](Engine::SceneObject* layer) { Scripts::UI::PrestigeScreens::Build(layer); });
    return true;
  }();
  (void)builder;
  // The level-up avatar is not dressed in the saved outfit yet: with the
  // sample's gear (no default Face or Skull piece) every paint logs a missing
  // piece. DressInSavedOutfit (game/saved_outfit.h) paints it once the
  // wardrobe's content is complete.
}

}  // namespace Vidhouse
