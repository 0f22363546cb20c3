#pragma once
// Tweens of the values the windows and overlays animate, each targeting the
// object it moves (so killing or completing by target finds it, and a
// destroyed object drops it).
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace Scripts::UI::TweenShortcuts {

Engine::Tween FadeGroup(Engine::CanvasGroup* group, float to, float duration);
Engine::Tween FadeGraphic(Engine::Graphic* graphic, float to, float duration);
// Uniform local scale, from its value when the tween starts.
Engine::Tween Scale(Engine::SceneObject* object, float to, float duration);
// Uniform local scale from `from`.
Engine::Tween ScaleFromTo(Engine::SceneObject* object, float from, float to, float duration);
Engine::Tween AnchorMax(Engine::SceneObject* object, Engine::Vector2 to, float duration);
Engine::Tween AnchorMin(Engine::SceneObject* object, Engine::Vector2 to, float duration);

}  // namespace Scripts::UI::TweenShortcuts
