/*
 * Enters ObjectPool in the engine's component registry, so templates can refer to it.
 */
#include "toolkit/toolkit_components.h"

#include "engine/core/component_registry.h"
#include "toolkit/object_pool.h"

namespace Scripts::Orrindale {

void RegisterToolkitComponents() { Engine::ComponentRegistry::Register<ObjectPool>(); }

}  // namespace Scripts::Orrindale
