/*
 * Fills the component registry for UI templates in one call: the engine's own UI components go in
 * first, then the toolkit's button, disabler and sizer.
 */
#include "toolkit/ui/register_toolkit_ui_components.h"

#include "engine/core/component_registry.h"
#include "engine/ui/register_ui_components.h"
#include "toolkit/ui/disabler.h"
#include "toolkit/ui/orr_button.h"
#include "toolkit/ui/ui_sizer.h"

namespace Scripts::Orrindale {

void RegisterToolkitUiComponents() {
  Engine::RegisterUiComponents();
  Engine::ComponentRegistry::Register<OrrButton>();
  Engine::ComponentRegistry::Register<Disabler>();
  Engine::ComponentRegistry::Register<UISizer>();
}

}  // namespace Scripts::Orrindale
