/*
 * Registers four world component types directly, then calls RegisterDefinitionComponents, so a
 * single start-up call also covers the row holders.
 */
#include "core/core_components.h"

#include "core/definitions/row_holders.h"
#include "core/battery_system.h"
#include "core/generators.h"
#include "core/managers.h"
#include "core/world.h"
#include "engine/core/component_registry.h"

namespace Scripts {

void RegisterCoreComponents() {
  Engine::ComponentRegistry::Register<World>();
  Engine::ComponentRegistry::Register<Generators>();
  Engine::ComponentRegistry::Register<BatterySystem>();
  Engine::ComponentRegistry::Register<Managers>();
  RegisterDefinitionComponents();
}

}  // namespace Scripts
