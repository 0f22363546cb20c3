#include "game/prestige_screens_wiring.h"

#include "game/saved_outfit.h"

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
  // The avatar wears the saved outfit: the world's wardrobe paints it when
  // the world has one, else a passing one does (as on the welcome-back window).
  Scripts::UI::PrestigeScreens::Calls().PaintAvatar = [](Engine::SkeletonGraphic* avatar) {
    const Scripts::Worlds* worlds = Scripts::Worlds::Instance();
    Engine::SceneObject* root = worlds && worlds->ActiveWorldRoot ? worlds->ActiveWorldRoot.Get() : nullptr;
    if (auto* wardrobe = root ? root->GetComponentInChildren<Scripts::CharacterCustomization>(true) : nullptr)
      wardrobe->RefreshCharacterAppearance(avatar);
    else
      DressInSavedOutfit(avatar);
  };
}

}  // namespace Vidhouse
