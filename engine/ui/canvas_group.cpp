/*
 * Folds the enabled canvas groups from an object up through its ancestors into one effect,
 * starting from full alpha with both flags on.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/component_cast.h"

namespace Engine {

CanvasGroup::Effect CanvasGroup::Combined(const SceneObject& o) {
  Effect e;
  for (const SceneObject* p = &o; p; p = p->Parent()) {
    bool stop = false;
    for (const auto& c : p->Components()) {
      auto* g = ComponentCast<CanvasGroup>(c.get());
      if (!g || !g->Enabled()) continue;
      e.Alpha *= g->Alpha;
      e.Interactable = e.Interactable && g->Interactable;
      e.BlocksRaycasts = e.BlocksRaycasts && g->BlocksRaycasts;
      // Only noted here, so other groups on this same object still count before the walk ends.
      if (g->IgnoreParentGroups) stop = true;
    }
    if (stop) break;
  }
  return e;
}

}  // namespace Engine
