#pragma once
// Small helpers for building screens in code: a child with its rect, an
// image, a label and a button, named like their template counterparts so
// widget binding finds them either way.
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_label.h"
#include "toolkit/ui/orr_button.h"

namespace Scripts::UI::WidgetFactory {

// A child anchored at `anchor` (min = max), `size` big, `position` from the anchor.
Engine::SceneObject* Child(Engine::SceneObject* parent, std::string name, Engine::Vector2 anchor,
                           Engine::Vector2 position, Engine::Vector2 size);
// A child stretched over its parent, inset by `inset` on every side.
Engine::SceneObject* Stretched(Engine::SceneObject* parent, std::string name, float inset = 0);

Engine::Image* AddImage(Engine::SceneObject* object, Engine::SpritePtr sprite, Engine::Color colour,
                        bool raycastTarget = false);
// A sprite of the loaded packages by name; null when none has it.
Engine::SpritePtr Sprite(const char* name);
// A child holding an image that keeps its sprite's aspect.
Engine::Image* Picture(Engine::SceneObject* parent, const char* name, Engine::SpritePtr sprite, Engine::Vector2 anchor,
                       Engine::Vector2 position, Engine::Vector2 size, Engine::Color tint = Engine::Color::White());
Engine::TextLabel* AddLabel(Engine::SceneObject* object, std::string_view text, float fontSize, Engine::Color colour,
                            bool bold = false, Engine::TextAlignment alignment = Engine::TextAlignment::Center);
// A button with its face image and a stretched "Text" label child; returns the button.
Orrindale::OrrButton* AddButton(Engine::SceneObject* object, Engine::SpritePtr face, Engine::Color colour,
                          std::string_view text, float fontSize, std::string labelName = "Text");

// A masked viewport stretched over `parent`, inset `bottom` and `top`, that
// scrolls `content` (a child the caller makes under it) vertically, clamped.
Engine::SceneObject* ScrollViewport(Engine::SceneObject* parent, std::string name, float bottom, float top);
Engine::ScrollView* ScrollVertically(Engine::SceneObject* viewport, Engine::SceneObject* content);

}  // namespace Scripts::UI::WidgetFactory
