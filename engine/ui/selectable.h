#pragma once
// Selectable: a control that can be pressed, with an interactable flag (also
// switched off by canvas groups above) and a colour or sprite transition on
// its target graphic.
#include "engine/core/component.h"
#include "engine/core/scene_object.h"  // Handle fields read as object paths
#include "engine/fields/enum_names.h"
#include "engine/fields/math_codecs.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace Engine {

enum class SelectionTransition { None, ColorTint, SpriteSwap };
VH_ENUM_NAMES(SelectionTransition, None, ColorTint, SpriteSwap)

struct ColorBlock {
  Engine::Color NormalColor{1, 1, 1, 1};
  Engine::Color HighlightedColor{0.96f, 0.96f, 0.96f, 1};
  Engine::Color PressedColor{0.78f, 0.78f, 0.78f, 1};
  Engine::Color SelectedColor{0.96f, 0.96f, 0.96f, 1};
  Engine::Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float ColorMultiplier = 1;
  VH_FIELDS(ColorBlock, NormalColor, HighlightedColor, PressedColor, SelectedColor, DisabledColor, ColorMultiplier)
};

struct SpriteState {
  SpritePtr HighlightedSprite;
  SpritePtr PressedSprite;
  SpritePtr SelectedSprite;
  SpritePtr DisabledSprite;
  VH_FIELDS(SpriteState, HighlightedSprite, PressedSprite, SelectedSprite, DisabledSprite)
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
  VH_COMPONENT(Selectable, Component)

 public:
  bool Interactable = true;
  SelectionTransition Transition = SelectionTransition::ColorTint;
  ColorBlock Colors;
  SpriteState SpriteStates;
  Handle<Graphic> TargetGraphic;  // empty: the graphic on the same object
  VH_FIELDS(Selectable, Interactable, Transition, Colors, SpriteStates, TargetGraphic)

  // Interactable, and no canvas group above says otherwise.
  bool IsInteractable() const;
  void SetInteractable(bool on) { Interactable = on; }
  bool IsPressed() const { return pressed_; }
  Graphic* GetTargetGraphic() const;

  void Awake() override;
  void OnDisable() override;
  void Update(float dt) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

 protected:
  void ApplyTransition();

 private:
  bool pressed_ = false;
};

}  // namespace Engine
