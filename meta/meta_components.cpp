#include "meta/meta_components.h"

#include "engine/core/component_registry.h"
#include "meta/new_goal.h"
#include "screens/window_types.h"

namespace Scripts {

void RegisterMetaComponents() {
  Engine::ComponentRegistry::Register<NewGoal>();
  UI::WindowTypes::Register<NewGoal>("Scripts.NewGoal");
}

}  // namespace Scripts
