/*
 * Builds ready-made tweens for scene objects, graphics, labels and materials. Plain value changes
 * go through Value, which wraps a getter and a setter in a driver for Tweens::Custom; punches,
 * shakes, jumps and spins compute their own curves. Drivers for objects hold a Handle and do
 * nothing once it no longer resolves. Where a start value is needed, it is read on the capture
 * call, so a tween begins from what the object shows when it starts, not when it was made.
 */
#include "engine/tween/tween_shortcuts.h"

#include <cmath>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/text_label.h"

namespace Engine::TweenTo {
namespace {

constexpr float kPi = 3.14159265358979f;

// The float formula carries on past 1, which incremental loops rely on: from 2 to 5 at t 1.5 gives
// 6.5. Other types must supply a static Lerp.
template <class V>
V LerpValue(const V& a, const V& b, float t) {
  if constexpr (std::is_same_v<V, float>) return a + (b - a) * t;
  else return V::Lerp(a, b, t);
}

// A tween of a value of `target` read by get and written by set; incremental
// loops add one whole change per completed loop.
template <class T, class V, class Get, class Set>
Tween Value(T* target, V end, float duration, Get get, Set set) {
  struct State {
    V Start{};
  };
  // Shared because std::function may copy the lambda, and every copy has to see the start value
  // captured by one of them.
  auto state = std::make_shared<State>();
  Handle<T> handle(target);
  // For a float going from 1 to 3, e 0.5 in incremental loop 2 blends at 2.5 and sets 6. With
  // other loop types the driver receives loop 0, so each pass covers the same range.
  Tween t = Tweens::Custom(duration, [handle, end, state, get, set](float e, int loop, bool capture) {
    T* o = handle.Get();
    if (!o) return;
    if (capture) state->Start = get(*o);
    set(*o, LerpValue(state->Start, end, e + static_cast<float>(loop)));
  });
  t.SetTarget(target);
  return t;
}

// 0 at both ends; the first swing goes towards +1.
float PunchCurve(float t, int vibrato, float elasticity) {
  // An exact 0 at the ends leaves the object precisely on its start value, free of sine rounding.
  if (t <= 0 || t >= 1) return 0;
  const float swings = static_cast<float>(std::max(1, vibrato));
  // Each unit of vibrato is half a sine wave. With vibrato 2 and elasticity 0.5, t 0.25 gives 0.75
  // and t 0.75 gives -0.125; elasticity 0 removes the backward swings.
  float s = std::sin(kPi * swings * t);
  if (s < 0) s *= elasticity;
  return s * (1 - t);
}

// Each step writes the captured start plus an offset, never the current value plus an offset, so
// nothing builds up and the end restores the start.
template <class Apply>
Tween Punch(SceneObject* o, Vector3 punch, float duration, int vibrato, float elasticity, Apply apply,
            Vector3 (*read)(const SceneObject&)) {
  auto start = std::make_shared<Vector3>();
  Handle<SceneObject> handle(o);
  Tween t = Tweens::Custom(duration, [=](float e, int, bool capture) {
    SceneObject* obj = handle.Get();
    if (!obj) return;
    if (capture) *start = read(*obj);
    const float k = PunchCurve(e, vibrato, elasticity);
    apply(*obj, *start + punch * k);
  });
  // PunchCurve already shapes the motion, so time is fed to it evenly.
  t.SetEase(Ease::Linear).SetTarget(o);
  return t;
}

Vector3 ReadScale(const SceneObject& o) { return o.Rect.LocalScale; }
Vector3 ReadPos(const SceneObject& o) { return RectMath::GetLocalPosition(o); }
Vector3 ReadRot(const SceneObject& o) { return o.Rect.LocalEulerAngles; }

}  // namespace

Tween Scale(SceneObject* o, Vector3 end, float d) {
  return Value(o, end, d, [](SceneObject& x) { return x.Rect.LocalScale; }, [](SceneObject& x, Vector3 v) { x.Rect.LocalScale = v; });
}
Tween Scale(SceneObject* o, float end, float d) { return Scale(o, Vector3{end, end, end}, d); }

Tween Move(SceneObject* o, Vector3 end, float d) {
  return Value(o, end, d, [](SceneObject& x) { return RectMath::GetWorldPosition(x); },
               [](SceneObject& x, Vector3 v) { RectMath::SetWorldPosition(x, v); });
}
// The position is read again on each step and only x replaced, so a MoveY or other change to the
// remaining axes can run at the same time.
Tween MoveX(SceneObject* o, float end, float d) {
  return Value(o, end, d, [](SceneObject& x) { return RectMath::GetWorldPosition(x).x; }, [](SceneObject& x, float v) {
    Vector3 p = RectMath::GetWorldPosition(x);
    p.x = v;
    RectMath::SetWorldPosition(x, p);
  });
}
Tween MoveY(SceneObject* o, float end, float d) {
  return Value(o, end, d, [](SceneObject& x) { return RectMath::GetWorldPosition(x).y; }, [](SceneObject& x, float v) {
    Vector3 p = RectMath::GetWorldPosition(x);
    p.y = v;
    RectMath::SetWorldPosition(x, p);
  });
}
Tween LocalMove(SceneObject* o, Vector3 end, float d) {
  return Value(o, end, d, [](SceneObject& x) { return RectMath::GetLocalPosition(x); },
               [](SceneObject& x, Vector3 v) { RectMath::SetLocalPosition(x, v); });
}
Tween AnchorPos(SceneObject* o, Vector2 end, float d) {
  return Value(o, end, d, [](SceneObject& x) { return x.Rect.AnchoredPosition; },
               [](SceneObject& x, Vector2 v) { x.Rect.AnchoredPosition = v; });
}
Tween AnchorPosX(SceneObject* o, float end, float d) {
  return Value(o, end, d, [](SceneObject& x) { return x.Rect.AnchoredPosition.x; },
               [](SceneObject& x, float v) { x.Rect.AnchoredPosition.x = v; });
}
Tween AnchorPosY(SceneObject* o, float end, float d) {
  return Value(o, end, d, [](SceneObject& x) { return x.Rect.AnchoredPosition.y; },
               [](SceneObject& x, float v) { x.Rect.AnchoredPosition.y = v; });
}
Tween AnchorMin(SceneObject* o, Vector2 end, float d) {
  return Value(o, end, d, [](SceneObject& x) { return x.Rect.AnchorMin; }, [](SceneObject& x, Vector2 v) { x.Rect.AnchorMin = v; });
}
Tween AnchorMax(SceneObject* o, Vector2 end, float d) {
  return Value(o, end, d, [](SceneObject& x) { return x.Rect.AnchorMax; }, [](SceneObject& x, Vector2 v) { x.Rect.AnchorMax = v; });
}
Tween SizeDelta(SceneObject* o, Vector2 end, float d) {
  return Value(o, end, d, [](SceneObject& x) { return x.Rect.SizeDelta; }, [](SceneObject& x, Vector2 v) { x.Rect.SizeDelta = v; });
}
// Angles are blended as plain numbers, not along the shortest turn: from 350 to 10 the rotation
// passes through 180.
Tween LocalRotate(SceneObject* o, Vector3 end, float d) {
  return Value(o, end, d, [](SceneObject& x) { return x.Rect.LocalEulerAngles; },
               [](SceneObject& x, Vector3 v) { x.Rect.LocalEulerAngles = v; });
}

// Dropping 360 loops takes away 360 times degreesPerLoop, which is whole turns when that is a
// whole number. At 90 degrees per loop, loop 361 with e 0.5 gives 135, the same angle as the full
// 32535.
Tween SpinForever(SceneObject* o, float degreesPerLoop, float secondsPerLoop) {
  auto start = std::make_shared<float>(0.f);
  Handle<SceneObject> handle(o);
  Tween t = Tweens::Custom(secondsPerLoop, [=](float e, int loop, bool capture) {
    SceneObject* obj = handle.Get();
    if (!obj) return;
    if (capture) *start = obj->Rect.LocalEulerAngles.z;
    // Wrapped so an endless spin never loses precision.
    obj->Rect.LocalEulerAngles.z = std::fmod(*start + degreesPerLoop * (e + static_cast<float>(loop % 360)), 360.f);
  });
  // Incremental is required: with the other types the driver gets loop 0 and the angle would jump
  // back after each pass.
  t.SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental).SetTarget(o);
  return t;
}

Tween Fade(Graphic* g, float alpha, float d) {
  return Value(g, alpha, d, [](Graphic& x) { return x.Colour.a; }, [](Graphic& x, float v) { x.Colour.a = v; });
}
Tween Fade(CanvasGroup* g, float alpha, float d) {
  return Value(g, alpha, d, [](CanvasGroup& x) { return x.Alpha; }, [](CanvasGroup& x, float v) { x.SetAlpha(v); });
}
// Writes alpha along with the colour, so a Fade running on the same graphic would compete with it.
Tween Color(Graphic* g, Engine::Color end, float d) {
  return Value(g, end, d, [](Graphic& x) { return x.Colour; }, [](Graphic& x, Engine::Color v) { x.Colour = v; });
}
// Both ends are given by the caller, so nothing is captured. The count is rounded to the nearest:
// from 0 to 10 at e 0.26 shows 3 characters.
Tween VisibleCharacters(TextLabel* label, int from, int to, float d) {
  Handle<TextLabel> handle(label);
  Tween t = Tweens::Custom(d, [=](float e, int, bool) {
    if (TextLabel* l = handle.Get())
      l->MaxVisibleCharacters = static_cast<int>(std::lround(from + (to - from) * e));
  });
  t.SetEase(Ease::Linear).SetTarget(label);
  return t;
}
Tween Fill(Graphic* image, float end, float d) {
  return Value(image, end, d,
               [](Graphic& x) {
                 // A graphic that is not an Image reads as 0 and is never written, yet the tween
                 // still runs its full time with its callbacks.
                 auto* i = dynamic_cast<Image*>(&x);
                 return i ? i->FillAmount : 0.f;
               },
               [](Graphic& x, float v) {
                 if (auto* i = dynamic_cast<Image*>(&x)) i->SetFillAmount(v);
               });
}

// The driver shares ownership, keeping the material alive as long as the tween holds it. No target
// is set, so Kill or Pause by target finds this tween only if the caller adds one. The loop count
// is ignored, so incremental loops repeat the same change.
Tween MaterialColor(std::shared_ptr<Material> m, std::string property, Engine::Color end, float d) {
  auto start = std::make_shared<Engine::Color>();
  return Tweens::Custom(d, [=](float e, int, bool capture) {
    if (!m) return;
    if (capture) *start = m->GetColor(property);
    m->SetColor(property, Engine::Color::Lerp(*start, end, e));
  });
}
// Shares ownership and has no target, like MaterialColor, but does add up incremental loops: from
// 1 to 3, loop 1 at e 0.5 sets 4.
Tween MaterialFloat(std::shared_ptr<Material> m, std::string property, float end, float d) {
  auto start = std::make_shared<float>(0.f);
  return Tweens::Custom(d, [=](float e, int loop, bool capture) {
    if (!m) return;
    if (capture) *start = m->GetFloat(property);
    m->SetFloat(property, *start + (end - *start) * (e + static_cast<float>(loop)));
  });
}

Tween PunchScale(SceneObject* o, Vector3 punch, float d, int vibrato, float elasticity) {
  return Punch(o, punch, d, vibrato, elasticity, [](SceneObject& x, Vector3 v) { x.Rect.LocalScale = v; }, &ReadScale);
}
Tween PunchPosition(SceneObject* o, Vector3 punch, float d, int vibrato, float elasticity) {
  return Punch(o, punch, d, vibrato, elasticity, [](SceneObject& x, Vector3 v) { RectMath::SetLocalPosition(x, v); }, &ReadPos);
}
Tween PunchRotation(SceneObject* o, Vector3 punch, float d, int vibrato, float elasticity) {
  return Punch(o, punch, d, vibrato, elasticity, [](SceneObject& x, Vector3 v) { x.Rect.LocalEulerAngles = v; }, &ReadRot);
}

// Vibrato counts jolts per second: 10 over 0.5 seconds makes 5, and there is always at least one.
// Since the points are fixed here, looping the tween replays the same jolts.
Tween ShakeLocalPosition(SceneObject* o, float d, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
  // The jolts are picked when the tween is made, from the engine's random source.
  const int count = std::max(1, static_cast<int>(std::lround(vibrato * d)));
  auto points = std::make_shared<std::vector<Vector3>>();
  points->reserve(static_cast<size_t>(count) + 1);
  float angle = Random::Range(0.f, 360.f);
  for (int i = 0; i < count; ++i) {
    // Fading weakens each jolt in equal steps: five jolts have strengths 1, 0.8, 0.6, 0.4 and 0.2.
    const float k = fadeOut ? 1.f - static_cast<float>(i) / count : 1.f;
    // Turning about half a circle throws each jolt to the opposite side; randomness is the largest
    // deviation in degrees, and 0 keeps the shake on one line.
    if (i > 0) angle = angle + 180.f + Random::Range(-randomness, randomness);
    const float r = angle * kPi / 180.f;
    points->push_back({std::cos(r) * strength.x * k, std::sin(r) * strength.y * k, 0});
  }
  // The closing point brings the object back to its start.
  points->push_back({0, 0, 0});
  auto start = std::make_shared<Vector3>();
  Handle<SceneObject> handle(o);
  Tween t = Tweens::Custom(d, [=](float e, int, bool capture) {
    SceneObject* obj = handle.Get();
    if (!obj) return;
    if (capture) *start = RectMath::GetLocalPosition(*obj);
    const auto& p = *points;
    // Segment i runs from the previous point (the start for the first) to point i.
    const float pos = std::clamp(e, 0.f, 1.f) * static_cast<float>(p.size());
    // At e 1, pos equals the number of points, so the index is held to the last one. With 6
    // points, e 0.25 gives pos 1.5: halfway from point 0 to point 1.
    const size_t i = std::min(p.size() - 1, static_cast<size_t>(pos));
    const float f = pos - static_cast<float>(i);
    const Vector3 from = i == 0 ? Vector3{} : p[i - 1];
    const Vector3 offset = e >= 1 ? Vector3{} : Vector3::Lerp(from, p[i], f);
    RectMath::SetLocalPosition(*obj, *start + offset);
  });
  t.SetEase(Ease::Linear).SetTarget(o);
  return t;
}

Tween ShakeLocalPosition(SceneObject* o, float d, float strength, int vibrato, float randomness, bool fadeOut) {
  return ShakeLocalPosition(o, d, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut);
}

// The ease drives both the path and the hops. With 2 jumps, e 0.25 is the middle of the first hop,
// where 4 * 0.5 * 0.5 adds exactly `power` to y.
Tween LocalJump(SceneObject* o, Vector3 end, float power, int jumps, float d) {
  auto start = std::make_shared<Vector3>();
  Handle<SceneObject> handle(o);
  const int n = std::max(1, jumps);
  Tween t = Tweens::Custom(d, [=](float e, int, bool capture) {
    SceneObject* obj = handle.Get();
    if (!obj) return;
    if (capture) *start = RectMath::GetLocalPosition(*obj);
    Vector3 p = Vector3::Lerp(*start, end, e);
    // One parabola per hop, peaking at `power` above the straight path.
    float hop = e * static_cast<float>(n);
    hop -= std::floor(hop);
    // An easing that overshoots 1 would otherwise begin another hop after landing.
    if (e >= 1) hop = 0;
    p.y += 4 * power * hop * (1 - hop);
    RectMath::SetLocalPosition(*obj, p);
  });
  t.SetTarget(o);
  return t;
}

}  // namespace Engine::TweenTo
