#include "core/core_components.h"

#include "core/definitions/row_holders.h"
#include "core/world.h"
#include "engine/core/component_registry.h"

namespace Scripts {

void RegisterCoreComponents() {
  Engine::ComponentRegistry::Register<World>();
  RegisterDefinitionComponents();
}

}  // namespace Scripts
