/*
 * Builds tweens for alpha, scale and anchors that hold their object by handle and check it at each
 * step, so they write nothing once it is gone. The fades and Scale read their start through a
 * getter, the anchor tweens capture it in a callback, and ScaleFromTo is given both ends.
 */
#include "screens/ui/tween_shortcuts.h"

#include <memory>

namespace Scripts::UI::TweenShortcuts {

namespace {

// Not clamped: a t of 1.1 takes 0 to 10 up to 11, so overshooting eases work.
Engine::Vector2 Lerp(Engine::Vector2 a, Engine::Vector2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

template <class Field>
Engine::Tween AnchorTween(Engine::SceneObject* object, Engine::Vector2 to, float duration, Field field) {
  Engine::Handle<Engine::SceneObject> target(object);
  // Shared, because the callback's own captures are const and the start value has to be written on
  // the capture call and read on later ones.
  auto from = std::make_shared<Engine::Vector2>();
  Engine::Tween t = Engine::Tweens::Custom(duration, [target, from, to, field](float eased, int, bool capture) {
    Engine::SceneObject* o = target.Get();
    if (!o) return;
    // The start is read when the tween asks for it, not when it is built, so earlier changes to
    // the anchor count.
    if (capture) *from = o->Rect.*field;
    o->Rect.*field = Lerp(*from, to, eased);
  });
  t.SetTarget(object);
  return t;
}

}  // namespace

Engine::Tween FadeGroup(Engine::CanvasGroup* group, float to, float duration) {
  Engine::Handle<Engine::CanvasGroup> target(group);
  Engine::Tween t = Engine::Tweens::To([target] { return target ? target->Alpha : 0.f; },
                                       [target](float a) {
                                         if (target) target->SetAlpha(a);
                                       },
                                       to, duration);
  // The target is the scene object, not the group, so a search by target has to use the object.
  if (group) t.SetTarget(group->GetSceneObject());
  return t;
}

Engine::Tween FadeGraphic(Engine::Graphic* graphic, float to, float duration) {
  Engine::Handle<Engine::Graphic> target(graphic);
  Engine::Tween t = Engine::Tweens::To([target] { return target ? target->GetAlpha() : 0.f; },
                                       [target](float a) {
                                         if (target) target->SetAlpha(a);
                                       },
                                       to, duration);
  if (graphic) t.SetTarget(graphic->GetSceneObject());
  return t;
}

Engine::Tween Scale(Engine::SceneObject* object, float to, float duration) {
  Engine::Handle<Engine::SceneObject> target(object);
  // Only x is read but all three axes are written: a scale of (2, 1, 1) becomes uniform from the
  // first step.
  Engine::Tween t = Engine::Tweens::To([target] { return target ? target->Rect.LocalScale.x : 1.f; },
                                       [target](float s) {
                                         if (target) target->Rect.LocalScale = {s, s, s};
                                       },
                                       to, duration);
  t.SetTarget(object);
  return t;
}

Engine::Tween ScaleFromTo(Engine::SceneObject* object, float from, float to, float duration) {
  Engine::Handle<Engine::SceneObject> target(object);
  Engine::Tween t = Engine::Tweens::Custom(duration, [target, from, to](float eased, int, bool) {
    // From 0.5 to 1.5, an eased value of 0.25 gives 0.75. The object's current scale plays no
    // part.
    const float s = from + (to - from) * eased;
    if (target) target->Rect.LocalScale = {s, s, s};
  });
  t.SetTarget(object);
  return t;
}

Engine::Tween AnchorMax(Engine::SceneObject* object, Engine::Vector2 to, float duration) {
  return AnchorTween(object, to, duration, &Engine::RectTransform::AnchorMax);
}

Engine::Tween AnchorMin(Engine::SceneObject* object, Engine::Vector2 to, float duration) {
  return AnchorTween(object, to, duration, &Engine::RectTransform::AnchorMin);
}

}  // namespace Scripts::UI::TweenShortcuts
