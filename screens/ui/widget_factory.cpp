#include "screens/ui/widget_factory.h"

#include "engine/ui/mask.h"

namespace Scripts::UI::WidgetFactory {

Engine::SceneObject* Child(Engine::SceneObject* parent, std::string name, Engine::Vector2 anchor,
                           Engine::Vector2 position, Engine::Vector2 size) {
  Engine::SceneObject* o = Engine::SceneObject::Create(std::move(name), parent);
  o->Rect.AnchorMin = anchor;
  o->Rect.AnchorMax = anchor;
  o->Rect.AnchoredPosition = position;
  o->Rect.SizeDelta = size;
  return o;
}

Engine::SceneObject* Stretched(Engine::SceneObject* parent, std::string name, float inset) {
  Engine::SceneObject* o = Engine::SceneObject::Create(std::move(name), parent);
  o->Rect.Stretch();
  o->Rect.SizeDelta = {-2 * inset, -2 * inset};
  return o;
}

Engine::SpritePtr Sprite(const char* name) { return Engine::SpriteLibrary::FindSprite(name); }

Engine::Image* Picture(Engine::SceneObject* parent, const char* name, Engine::SpritePtr sprite, Engine::Vector2 anchor,
                       Engine::Vector2 position, Engine::Vector2 size, Engine::Color tint) {
  Engine::Image* image = AddImage(Child(parent, name, anchor, position, size), std::move(sprite), tint);
  image->PreserveAspect = true;
  return image;
}

Engine::Image* AddImage(Engine::SceneObject* object, Engine::SpritePtr sprite, Engine::Color colour,
                        bool raycastTarget) {
  auto* image = object->AddComponent<Engine::Image>();
  const bool sliced = sprite && !sprite->Border.IsZero();
  image->SetSprite(std::move(sprite));
  image->Type = sliced ? Engine::ImageType::Sliced : Engine::ImageType::Simple;
  image->SetColor(colour);
  image->RaycastTarget = raycastTarget;
  return image;
}

Engine::TextLabel* AddLabel(Engine::SceneObject* object, std::string_view text, float fontSize, Engine::Color colour,
                            bool bold, Engine::TextAlignment alignment) {
  auto* label = object->AddComponent<Engine::TextLabel>();
  label->SetText(text);
  label->FontSize = fontSize;
  label->SetColor(colour);
  label->Bold = bold;
  label->Alignment = alignment;
  return label;
}

Orrindale::OrrButton* AddButton(Engine::SceneObject* object, Engine::SpritePtr face, Engine::Color colour,
                          std::string_view text, float fontSize, std::string labelName) {
  Engine::Image* image = AddImage(object, std::move(face), colour, /*raycastTarget=*/true);
  auto* button = object->AddComponent<Orrindale::OrrButton>();
  // The press darkens the face itself.
  button->Transition = Engine::SelectionTransition::None;
  button->TargetGraphic = image;
  Engine::SceneObject* label = Stretched(object, std::move(labelName), 0);
  label->Rect.SizeDelta = {-24, -14};
  label->Rect.AnchoredPosition = {0, 6};  // above the lip
  AddLabel(label, text, fontSize, Engine::Color::White(), /*bold=*/true);
  return button;
}

Engine::SceneObject* ScrollViewport(Engine::SceneObject* parent, std::string name, float bottom, float top) {
  Engine::SceneObject* viewport = Stretched(parent, std::move(name));
  viewport->Rect.SetOffsetMin({0, bottom});
  viewport->Rect.SetOffsetMax({0, -top});
  // An invisible image takes the drags; the mask clips the content to the viewport.
  AddImage(viewport, Sprite("WhitePixel"), Engine::Color(1, 1, 1, 0), /*raycastTarget=*/true);
  viewport->AddComponent<Engine::Mask>()->ShowMaskGraphic = false;
  return viewport;
}

Engine::ScrollView* ScrollVertically(Engine::SceneObject* viewport, Engine::SceneObject* content) {
  auto* scroll = viewport->AddComponent<Engine::ScrollView>();
  scroll->Content = content;
  scroll->Horizontal = false;
  scroll->MovementType = Engine::ScrollMovement::Clamped;
  return scroll;
}

}  // namespace Scripts::UI::WidgetFactory
