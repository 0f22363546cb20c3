/*
 * Adds the cut-scene windows to the world's window layer and points three developer cheat hooks at
 * them. The layer builder is appended to MainShell's list once per process, while the hooks are
 * plain assignments that a repeated call sets again. The two hooks that open a window look up the
 * managers, inventory and window manager when they fire, so they can be wired before a world
 * exists.
 */
#include "game/cut_scenes_wiring.h"

#include "core/dev/cheats.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "engine/skeleton/skeleton_library.h"
#include "screens/cut_scenes/manager_upgrade.h"
#include "screens/cut_scenes/manager_validator.h"
#include "screens/cut_scenes/unlock_animation.h"
#include "screens/cut_scenes/upgrade_game.h"
#include "screens/cut_scenes/vidling_upgrade_window.h"
#include "screens/hud/main_shell.h"
#include "screens/window_manager.h"

namespace Vidhouse {

namespace {

template <class T>
void BuildOnce(Engine::SceneObject* layer) {
  // A layer that already holds a T keeps it, so running the builder twice adds no second window.
  if (!layer->GetComponentInChildren<T>(true)) T::Build(layer);
}

}  // namespace

void WireCutScenes() {
  using namespace Scripts::UI;
  // The initializer runs on the first call only; a later call in the same process would otherwise
  // append the builder again.
  static const bool builders = [] {
    MainShell::WindowBuilders().emplace_back([](Engine::SceneObject* layer) {
      BuildOnce<UpgradeGame>(layer);
      BuildOnce<VidlingUpgradeWindow>(layer);
      BuildOnce<UnlockAnimation>(layer);
      BuildOnce<ManagerUpgrade>(layer);
    });
    return true;
  }();
  (void)builders;

  auto& hooks = Scripts::Dev::Cheats::Calls();
  hooks.ShowUnlockAnimation = [] {
    const Scripts::Managers* managers = Scripts::Managers::Instance();
    WindowManager* windows = WindowManager::Instance();
    // Checked before the window opens, because front() below needs an entry.
    if (!managers || !windows || managers->AllManagers.empty()) return;
    auto* window = windows->ShowWindow<UnlockAnimation>();
    if (!window) return;
    const Scripts::ItemIcons* icons = managers->GetIcons(managers->AllManagers.front().Id);
    window->Display("TestName", "DESCRIPTION", icons ? icons->Icon : nullptr);
  };
  hooks.ShowVidlingRankUp = [] {
    const Scripts::Inventory* inventory = Scripts::Inventory::Instance();
    WindowManager* windows = WindowManager::Instance();
    if (!inventory || !windows || inventory->PlayerManagerInventory.empty()) return;
    if (auto* window = windows->ShowWindow<VidlingUpgradeWindow>())
      window->StartAnimation(inventory->PlayerManagerInventory.front(), nullptr);
  };
  hooks.CheckVidlingSkins = [] {
    Scripts::ManagerValidator::Check(Engine::Skeletal::SkeletonLibrary::Find(VidlingUpgradeWindow::VidlingSkeleton).get());
  };
}

}  // namespace Vidhouse
