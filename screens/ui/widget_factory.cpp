/*
 * Builds the game's standard button on an existing object: a face image that takes the taps, and a
 * bold white label inside it.
 */
#include "screens/ui/widget_factory.h"

namespace Scripts::UI::WidgetFactory {

Orrindale::OrrButton* AddButton(Engine::SceneObject* object, Engine::SpritePtr face, Engine::Color colour,
                                std::string_view text, float fontSize, std::string labelName) {
  Engine::Image* image = AddImage(object, std::move(face), colour, /*raycastTarget=*/true);
  auto* button = object->AddComponent<Orrindale::OrrButton>();
  // The press darkens the face itself.
  button->Transition = Engine::SelectionTransition::None;
  button->TargetGraphic = image;
  Engine::SceneObject* label = Stretched(object, std::move(labelName), 0);
  // The negative size delta insets the stretched label, so on a 200 by 90 object it measures 176
  // by 76.
  label->Rect.SizeDelta = {-24, -14};
  label->Rect.AnchoredPosition = {0, 6};  // above the lip
  AddLabel(label, text, fontSize, Engine::Color::White(), /*bold=*/true);
  return button;
}

}  // namespace Scripts::UI::WidgetFactory
