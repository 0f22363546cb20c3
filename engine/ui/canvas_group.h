#pragma once
// CanvasGroup: fades, disables and lets taps through a whole subtree. Groups
// nest: alphas multiply and either flag off above wins, unless a group
// ignores its parents.
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace Engine {

class CanvasGroup : public Component {
  VH_COMPONENT(CanvasGroup, Component)

 public:
  float Alpha = 1;
  bool Interactable = true;
  bool BlocksRaycasts = true;
  bool IgnoreParentGroups = false;
  VH_FIELDS(CanvasGroup, Alpha, Interactable, BlocksRaycasts, IgnoreParentGroups)

  float GetAlpha() const { return Alpha; }
  void SetAlpha(float a) { Alpha = a < 0 ? 0 : (a > 1 ? 1 : a); }

  // The combined state of every enabled group from `o` up.
  struct Effect {
    float Alpha = 1;
    bool Interactable = true;
    bool BlocksRaycasts = true;
  };
  static Effect Combined(const SceneObject& o);
};

}  // namespace Engine
