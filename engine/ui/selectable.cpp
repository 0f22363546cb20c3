/*
 * Turns a control's press and interactable state into a tint or override sprite on its target
 * graphic. Pointer events and OnDisable change pressed_, then ApplyTransition works the look out
 * afresh from the current state. Update repeats that, so a change to Interactable, the colours or
 * a canvas group above shows without notice. Disabled wins over pressed.
 */
#include "engine/ui/selectable.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

namespace Engine {

bool Selectable::IsInteractable() const {
  if (!Interactable) return false;
  const SceneObject* o = GetSceneObject();
  return !o || CanvasGroup::Combined(*o).Interactable;
}

Graphic* Selectable::GetTargetGraphic() const {
  if (Graphic* g = TargetGraphic.Get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::Awake() { EnableUpdate(); }

void Selectable::OnDisable() {
  pressed_ = false;
  ApplyTransition();
}

void Selectable::Update(float) { ApplyTransition(); }

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyTransition();
}

// Clears the press without asking IsInteractable, so a control switched off mid-press does not
// stay pressed.
void Selectable::OnPointerUp(PointerEventData&) {
  pressed_ = false;
  ApplyTransition();
}

void Selectable::ApplyTransition() {
  Graphic* g = GetTargetGraphic();
  if (!g) return;
  const bool enabled = IsInteractable();
  if (Transition == SelectionTransition::ColorTint) {
    Engine::Color c = !enabled ? Colors.DisabledColor : pressed_ ? Colors.PressedColor : Colors.NormalColor;
    const float m = Colors.ColorMultiplier;
    g->StateTint = {c.r * m, c.g * m, c.b * m, c.a * m};
  } else {
    g->StateTint = Engine::Color::White();
  }
  if (auto* image = dynamic_cast<Image*>(g)) {
    if (Transition == SelectionTransition::SpriteSwap) {
      image->OverrideSprite = !enabled ? SpriteStates.DisabledSprite : pressed_ ? SpriteStates.PressedSprite : nullptr;
    } else if (image->OverrideSprite && (image->OverrideSprite == SpriteStates.PressedSprite ||
                                         image->OverrideSprite == SpriteStates.DisabledSprite)) {
      // Removes just the sprites a swap could have set; an override from elsewhere stays.
      image->OverrideSprite = nullptr;
    }
  }
}

}  // namespace Engine
