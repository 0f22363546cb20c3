#include "game/prestige_screens_wiring.h"

#include "core/worlds.h"
#include "engine/core/scene_object.h"
#include "presentation/character_customization.h"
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
  // The avatar wears the saved outfit when the world has the wardrobe; else its default look.
  Scripts::UI::PrestigeScreens::Calls().PaintAvatar = [](Engine::SkeletonGraphic* avatar) {
    const Scripts::Worlds* worlds = Scripts::Worlds::Instance();
    Engine::SceneObject* root = worlds && worlds->ActiveWorldRoot ? worlds->ActiveWorldRoot.Get() : nullptr;
    auto* wardrobe = root ? root->GetComponentInChildren<Scripts::CharacterCustomization>(true) : nullptr;
    if (wardrobe) wardrobe->RefreshCharacterAppearance(avatar);
  };
}

}  // namespace Vidhouse
