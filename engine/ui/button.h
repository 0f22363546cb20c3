#pragma once
// Button: a selectable that fires OnClick when tapped while interactable.
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler {
  VH_COMPONENT(Button, Selectable)

 public:
  UiEvent<> OnClick;

  void OnPointerClick(PointerEventData& e) override;
  // Fires the click as a tap would (when active and interactable).
  void Press();
};

inline void Button::OnPointerClick(PointerEventData&) { Press(); }

inline void Button::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  OnClick.Invoke();
}

}  // namespace Engine
