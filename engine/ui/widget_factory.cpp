/*
 * Builds widget objects in code by creating scene objects under a parent, setting their rects and
 * adding components. The child helpers lay out the rect, and the image and label helpers then fill
 * an object the caller already has. A scrolled view takes two calls: ScrollViewport makes the
 * masked area, then ScrollVertically attaches content created under it.
 */
#include "engine/ui/widget_factory.h"

#include "engine/ui/mask.h"

namespace Engine::WidgetFactory {

SceneObject* Child(SceneObject* parent, std::string name, Vector2 anchor, Vector2 position, Vector2 size) {
  SceneObject* o = SceneObject::Create(std::move(name), parent);
  // With equal anchors the parent's size drops out of the rect maths, so SizeDelta is the whole
  // size.
  o->Rect.AnchorMin = anchor;
  o->Rect.AnchorMax = anchor;
  o->Rect.AnchoredPosition = position;
  o->Rect.SizeDelta = size;
  return o;
}

SceneObject* Child(SceneObject* parent, std::string name, Vector2 size) {
  return Child(parent, std::move(name), {0.5f, 0.5f}, {0, 0}, size);
}

SceneObject* Stretched(SceneObject* parent, std::string name, float inset) {
  SceneObject* o = SceneObject::Create(std::move(name), parent);
  o->Rect.Stretch();
  // SizeDelta adds to the anchored span: inset 10 in a parent 300 wide gives 300 - 20 = 280.
  o->Rect.SizeDelta = {-2 * inset, -2 * inset};
  return o;
}

SpritePtr Sprite(const char* name) { return SpriteLibrary::FindSprite(name); }

Image* Picture(SceneObject* parent, const char* name, SpritePtr sprite, Vector2 anchor, Vector2 position, Vector2 size,
               Color tint) {
  // raycastTarget stays at its default false, so a picture is no hit target itself.
  Image* image = AddImage(Child(parent, name, anchor, position, size), std::move(sprite), tint);
  image->PreserveAspect = true;
  return image;
}

Image* AddImage(SceneObject* object, SpritePtr sprite, Color colour, bool raycastTarget) {
  auto* image = object->AddComponent<Image>();
  // Read before the move below empties `sprite`; a null sprite gives Simple.
  const bool sliced = sprite && !sprite->Border.IsZero();
  image->SetSprite(std::move(sprite));
  image->Type = sliced ? ImageType::Sliced : ImageType::Simple;
  image->SetColor(colour);
  image->RaycastTarget = raycastTarget;
  return image;
}

TextLabel* AddLabel(SceneObject* object, std::string_view text, float fontSize, Color colour, bool bold,
                    TextAlignment alignment) {
  auto* label = object->AddComponent<TextLabel>();
  label->SetText(text);
  label->FontSize = fontSize;
  label->SetColor(colour);
  label->Bold = bold;
  label->Alignment = alignment;
  return label;
}

SceneObject* ScrollViewport(SceneObject* parent, std::string name, float bottom, float top) {
  SceneObject* viewport = Stretched(parent, std::move(name));
  viewport->Rect.SetOffsetMin({0, bottom});
  // Negated because y points up: the top edge moves down by `top`.
  viewport->Rect.SetOffsetMax({0, -top});
  // An invisible image takes the drags; the mask clips the content to the viewport.
  AddImage(viewport, Sprite("WhitePixel"), Color(1, 1, 1, 0), /*raycastTarget=*/true);
  // UiFrame::BuildMesh then skips the image, while Raycast still collects it.
  viewport->AddComponent<Mask>()->ShowMaskGraphic = false;
  return viewport;
}

ScrollView* ScrollVertically(SceneObject* viewport, SceneObject* content) {
  auto* scroll = viewport->AddComponent<ScrollView>();
  scroll->Content = content;
  scroll->Horizontal = false;
  scroll->MovementType = ScrollMovement::Clamped;
  return scroll;
}

}  // namespace Engine::WidgetFactory
