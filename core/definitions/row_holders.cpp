/*
 * Registers the three row component types by class, so that templates can create them.
 */
#include "core/definitions/row_holders.h"

#include "engine/core/component_registry.h"

namespace Scripts {

void RegisterDefinitionComponents() {
  Engine::ComponentRegistry::Register<BundleEntry>();
  Engine::ComponentRegistry::Register<ChestEntry>();
  Engine::ComponentRegistry::Register<StatEntry>();
}

}  // namespace Scripts
