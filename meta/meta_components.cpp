#include "meta/meta_components.h"

#include "engine/core/component_registry.h"
#include "meta/missions.h"
#include "meta/new_goal.h"
#include "screens/window_types.h"

namespace Scripts {

void RegisterMetaComponents() {
  // The world template brings the goals with their descriptions.
  Engine::ComponentRegistry::Register<Missions>();
  Engine::ComponentRegistry::Register<NewGoal>();
  UI::WindowTypes::Register<NewGoal>("Scripts.NewGoal");
}

}  // namespace Scripts
