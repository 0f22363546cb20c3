/*
 * Makes the cut-scene classes known to the component registry, and those that are windows to the
 * window type registry as well.
 */
#include "screens/cut_scenes/cut_scene_components.h"

#include "engine/core/component_registry.h"
#include "screens/cut_scenes/manager_upgrade.h"
#include "screens/cut_scenes/manager_validator.h"
#include "screens/cut_scenes/unlock_animation.h"
#include "screens/cut_scenes/upgrade_game.h"
#include "screens/cut_scenes/vidling_upgrade_window.h"
#include "screens/window_types.h"

namespace Scripts::UI {

void RegisterCutSceneComponents() {
  using Engine::ComponentRegistry;
  ComponentRegistry::Register<UpgradeGame>();
  ComponentRegistry::Register<VidlingUpgradeWindow>();
  ComponentRegistry::Register<UnlockAnimation>();
  ComponentRegistry::Register<ManagerUpgrade>();
  // Registered as a component only; it has no matching window type below. A new cut-scene window
  // needs an entry in both groups.
  ComponentRegistry::Register<::Scripts::ManagerValidator>();
  WindowTypes::Register<UpgradeGame>();
  WindowTypes::Register<VidlingUpgradeWindow>();
  WindowTypes::Register<UnlockAnimation>();
  WindowTypes::Register<ManagerUpgrade>();
}

}  // namespace Scripts::UI
