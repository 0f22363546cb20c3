#pragma once
// Helpers for building widgets in code: a child with its rect, an image, a
// label, a picture and a scrolled viewport. One set for the game's screens
// (screens/ui/widget_factory.h adds the game's buttons on top) and for the
// widget gallery, which links only the engine.
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"

namespace Engine::WidgetFactory {

// A child anchored at `anchor` (min = max), `size` big, `position` from the anchor.
SceneObject* Child(SceneObject* parent, std::string name, Vector2 anchor, Vector2 position, Vector2 size);
// A child `size` big at its parent's centre (where a layout group places it).
SceneObject* Child(SceneObject* parent, std::string name, Vector2 size);
// A child stretched over its parent, inset by `inset` on every side.
SceneObject* Stretched(SceneObject* parent, std::string name, float inset = 0);

// An image of `sprite` (none: a plain colour), nine-sliced when the sprite has borders.
Image* AddImage(SceneObject* object, SpritePtr sprite, Color colour, bool raycastTarget = false);
// A sprite of the loaded packages (or registered in code) by name; null when none has it.
SpritePtr Sprite(const char* name);
// A child holding an image that keeps its sprite's aspect.
Image* Picture(SceneObject* parent, const char* name, SpritePtr sprite, Vector2 anchor, Vector2 position, Vector2 size,
               Color tint = Color::White());
TextLabel* AddLabel(SceneObject* object, std::string_view text, float fontSize, Color colour, bool bold = false,
                    TextAlignment alignment = TextAlignment::Center);

// A masked viewport stretched over `parent`, inset `bottom` and `top`, that
// scrolls `content` (a child the caller makes under it) vertically, clamped.
SceneObject* ScrollViewport(SceneObject* parent, std::string name, float bottom, float top);
ScrollView* ScrollVertically(SceneObject* viewport, SceneObject* content);

}  // namespace Engine::WidgetFactory
