#pragma once
// InputField: single-line text entry. A tap focuses it; typed characters go in
// at the caret (up to CharacterLimit, 0 for none); Backspace, Delete, Left,
// Right, Home and End edit; Return or a tap elsewhere ends the edit.
#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"  // Handle fields read as object paths
#include "engine/core/handle.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_event.h"

namespace Engine {

class Image;

class InputField : public Component, public IPointerClickHandler {
  VH_COMPONENT(InputField, Component)

 public:
  std::string Text;
  int CharacterLimit = 0;
  bool Interactable = true;
  Handle<TextLabel> TextComponent;
  Handle<Graphic> Placeholder;
  Engine::Color CaretColor{0.2f, 0.2f, 0.2f, 1};
  float CaretWidth = 3;
  VH_FIELDS(InputField, Text, CharacterLimit, Interactable, TextComponent, Placeholder, CaretColor, CaretWidth)

  UiEvent<const std::string&> OnValueChanged;
  UiEvent<const std::string&> OnEndEdit;

  void SetText(std::string text);
  bool IsFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  // Caret position in characters (not bytes).
  int CaretPosition() const { return caret_; }
  bool CaretVisible() const;
  Image* Caret() const { return caret_image_.Get(); }

  void Awake() override;
  void OnDisable() override;
  void Update(float dt) override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  void Insert(std::string_view utf8);
  void Refresh();

  bool focused_ = false;
  int caret_ = 0;
  double focusTime_ = 0;
  Handle<Image> caret_image_;
};

}  // namespace Engine
