/*
 * Scrolls a content object inside a viewport by drag, wheel, inertia and code. ComputeBounds puts
 * both rects in viewport space, and CalculateOffset turns them into the shift that brings the
 * content back to its limits. A drag works from positions saved when it began, while Update
 * measures its speed each frame and, after release, uses that speed to glide or spring back. User
 * input and Update write through SetContentAnchoredPosition, which holds locked axes still and
 * reports changes.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_math.h"

namespace Engine {
namespace {

// Maps an overstretch to a smaller one that grows ever more slowly and stays below the view size.
// For 100 units in a view of 1000, 1 - 1 / 1.055 gives about 52. The sign of the input is kept.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.f : 1.f);
}

// Critically damped spring towards target (the usual game-engine smoothing).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps the division below finite when the smoothing time is zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * dt;
  const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float result = target + (change + temp) * e;
  // The step has reached or passed the target from the side it started on, so it lands there and
  // stops instead of swinging back.
  if ((target - current > 0) == (result > target)) {
    result = target;
    velocity = dt > 0 ? (result - target) / dt : 0;
  }
  return result;
}

}  // namespace

SceneObject* ScrollView::ViewportObject() const {
  // Without a separate viewport, the scroll view's own rect is the window.
  if (SceneObject* v = Viewport.Get()) return v;
  return GetSceneObject();
}

void ScrollView::Awake() { EnableUpdate(); }

bool ScrollView::ComputeBounds(Bounds& view, Bounds& content) {
  SceneObject* vp = ViewportObject();
  SceneObject* c = Content.Get();
  if (!vp || !c) return false;
  const Rect vr = RectMath::LocalRect(*vp);
  view = {{vr.x, vr.y}, {vr.XMax(), vr.YMax()}};
  Vector2 corners[4];
  RectMath::GetWorldCorners(*c, corners);
  const Affine2D toView = RectMath::WorldToLocal(*vp);
  // Starts from a real corner, not from zero, which could wrongly stretch the bounds. Taking the
  // extremes of all four corners also covers rotated content.
  content.Min = content.Max = toView.Apply(corners[0]);
  for (int i = 1; i < 4; ++i) {
    const Vector2 p = toView.Apply(corners[i]);
    content.Min = {std::min(content.Min.x, p.x), std::min(content.Min.y, p.y)};
    content.Max = {std::max(content.Max.x, p.x), std::max(content.Max.y, p.y)};
  }
  // Content smaller than the view behaves as if it were view-sized around its pivot.
  const Vector2 size = content.Size(), viewSize = view.Size();
  const Vector2 pivot = c->Rect.Pivot;
  if (size.x < viewSize.x) {
    const float grow = viewSize.x - size.x;
    // For content 400 high in a view of 600 with pivot y = 1, all 200 extra units go below and the
    // top edge stays put.
    content.Min.x -= grow * pivot.x;
    content.Max.x += grow * (1 - pivot.x);
  }
  if (size.y < viewSize.y) {
    const float grow = viewSize.y - size.y;
    content.Min.y -= grow * pivot.y;
    content.Max.y += grow * (1 - pivot.y);
  }
  return true;
}

// Tests the content as if already moved by delta and returns the correction still needed, zero
// when it is within limits. If the view's top is 600 and the content's top would be 550, y is 50.
// Locked axes stay zero.
Vector2 ScrollView::CalculateOffset(Vector2 delta) {
  Bounds view, content;
  if (!ComputeBounds(view, content)) return {};
  Vector2 offset;
  if (MovementType == ScrollMovement::Unrestricted) return offset;
  const Vector2 mn = content.Min + delta, mx = content.Max + delta;
  if (Horizontal) {
    if (mn.x > view.Min.x) offset.x = view.Min.x - mn.x;
    else if (mx.x < view.Max.x) offset.x = view.Max.x - mx.x;
  }
  if (Vertical) {
    if (mx.y < view.Max.y) offset.y = view.Max.y - mx.y;
    else if (mn.y > view.Min.y) offset.y = view.Min.y - mn.y;
  }
  return offset;
}

void ScrollView::SetContentAnchoredPosition(Vector2 p) {
  SceneObject* c = Content.Get();
  if (!c) return;
  if (!Horizontal) p.x = c->Rect.AnchoredPosition.x;
  if (!Vertical) p.y = c->Rect.AnchoredPosition.y;
  // Stopping here keeps listeners from being called when nothing moved. The event comes after the
  // write, so they read the new position.
  if (p == c->Rect.AnchoredPosition) return;
  c->Rect.AnchoredPosition = p;
  OnValueChanged.Invoke(NormalizedPosition());
}

bool ScrollView::PointerInViewport(Vector2 screen, Vector2& local) {
  SceneObject* vp = ViewportObject();
  if (!vp) return false;
  local = RectMath::InverseTransformPoint(*vp, screen);
  return true;
}

void ScrollView::OnBeginDrag(PointerEventData& e) {
  if (!IsActiveAndEnabled() || !Content) return;
  // From where the finger went down, so the content follows it all the way.
  if (!PointerInViewport(e.PressPosition, pointerStart_)) return;
  contentStart_ = Content->Rect.AnchoredPosition;
  // Touching moving content stops its glide. The drag flag is set last, so a drag that failed to
  // start is ignored by OnDrag.
  Velocity = {};
  dragging_ = true;
}

void ScrollView::OnDrag(PointerEventData& e) {
  if (!dragging_ || !Content) return;
  Vector2 local;
  if (!PointerInViewport(e.Position, local)) return;
  // The pointer delta in the content's parent space (the viewport's, scaled).
  SceneObject* parent = Content->Parent();
  Vector2 delta = local - pointerStart_;
  if (parent && parent != ViewportObject()) {
    SceneObject* vp = ViewportObject();
    // Converting both points and subtracting cancels the offset between the two spaces, leaving
    // just the movement, with scale and rotation applied.
    delta = RectMath::ConvertPoint(*vp, *parent, local) - RectMath::ConvertPoint(*vp, *parent, pointerStart_);
  }
  Vector2 position = contentStart_ + delta;
  const Vector2 offset = CalculateOffset(position - Content->Rect.AnchoredPosition);
  // This puts the content exactly at its limit. Elastic movement then gives back a damped part of
  // the excess: dragged 100 past the edge of a 1000-unit view, it shows about 52 past.
  position += offset;
  if (MovementType == ScrollMovement::Elastic) {
    Bounds view, content;
    ComputeBounds(view, content);
    if (offset.x != 0) position.x -= RubberDelta(offset.x, view.Size().x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, view.Size().y);
  }
  SetContentAnchoredPosition(position);
}

// Velocity is kept, so Update can carry on with the speed of the drag.
void ScrollView::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollView::OnScroll(PointerEventData& e) {
  if (!Content) return;
  Vector2 position = Content->Rect.AnchoredPosition;
  // The wheel moves the vertical axis when both are enabled, and the horizontal one only when
  // vertical is off.
  if (Vertical) position.y -= e.ScrollDelta * ScrollSensitivity;
  else if (Horizontal) position.x -= e.ScrollDelta * ScrollSensitivity;
  // Elastic content may pass its limit here, and Update springs it back over the next frames.
  if (MovementType == ScrollMovement::Clamped) position += CalculateOffset(position - Content->Rect.AnchoredPosition);
  SetContentAnchoredPosition(position);
}

void ScrollView::Update(float) {
  if (!Content) return;
  const float dt = Time::UnscaledDeltaTime();
  const Vector2 offset = CalculateOffset({0, 0});
  Vector2 position = Content->Rect.AnchoredPosition;
  if (!dragging_ && (offset != Vector2{0, 0} || Velocity != Vector2{0, 0}) && dt > 0) {
    float* pos[2] = {&position.x, &position.y};
    float* vel[2] = {&Velocity.x, &Velocity.y};
    const float off[2] = {offset.x, offset.y};
    // Each axis settles by itself, so one can spring back while the other still glides.
    for (int axis = 0; axis < 2; ++axis) {
      if (MovementType == ScrollMovement::Elastic && off[axis] != 0) {
        *pos[axis] = SmoothDamp(*pos[axis], *pos[axis] + off[axis], *vel[axis], Elasticity, dt);
        if (std::fabs(*vel[axis]) < 1) *vel[axis] = 0;
      } else if (Inertia) {
        *vel[axis] *= std::pow(DecelerationRate, dt);
        if (std::fabs(*vel[axis]) < 1) *vel[axis] = 0;
        *pos[axis] += *vel[axis] * dt;
      } else {
        *vel[axis] = 0;
      }
    }
    if (MovementType == ScrollMovement::Clamped) position += CalculateOffset(position - Content->Rect.AnchoredPosition);
    SetContentAnchoredPosition(position);
  }
  // Without a previous position the first sample would be a false jump.
  if (dragging_ && Inertia && dt > 0 && hasPrev_) {
    const Vector2 now = Content->Rect.AnchoredPosition;
    const Vector2 v = (now - prevPosition_) / dt;
    // Blending evens out jerky pointer input: a frame of 0.02 s takes 20% of the new speed, and
    // one of 0.1 s or longer takes all of it.
    Velocity = Vector2::Lerp(Velocity, v, std::min(1.f, dt * 10));
  }
  // Recorded on frames without a drag too, so the first sample of a new drag spans a single frame.
  prevPosition_ = Content->Rect.AnchoredPosition;
  hasPrev_ = true;
}

Vector2 ScrollView::NormalizedPosition() {
  Bounds view, content;
  if (!ComputeBounds(view, content)) return {};
  Vector2 n;
  const Vector2 free = content.Size() - view.Size();
  // 0 is the left or bottom end and 1 the right or top. With the view starting at 0, the content
  // at -100 and 400 units of travel, the result is 0.25. With almost no travel it becomes 0 or 1,
  // avoiding a division by nearly zero.
  n.x = free.x > 0.001f ? (view.Min.x - content.Min.x) / free.x : (view.Min.x > content.Min.x ? 1.f : 0.f);
  n.y = free.y > 0.001f ? (view.Min.y - content.Min.y) / free.y : (view.Min.y > content.Min.y ? 1.f : 0.f);
  return n;
}

void ScrollView::SetNormalizedPosition(Vector2 p) {
  Bounds view, content;
  if (!ComputeBounds(view, content) || !Content) return;
  const Vector2 free = content.Size() - view.Size();
  // Where the content's bottom-left must be, in viewport space, and the shift that puts it there.
  const Vector2 wantMin{view.Min.x - p.x * free.x, view.Min.y - p.y * free.y};
  // For p.y = 1 with 400 units of travel and the view's bottom at 0, the content's bottom must be
  // at -400. If it is at -100 now, the shift is -300.
  Vector2 shift = wantMin - content.Min;
  SceneObject* vp = ViewportObject();
  SceneObject* parent = Content->Parent();
  if (parent && parent != vp) shift = RectMath::ConvertPoint(*vp, *parent, shift) - RectMath::ConvertPoint(*vp, *parent, {0, 0});
  Vector2 position = Content->Rect.AnchoredPosition;
  // An axis without travel keeps its position. The Horizontal and Vertical switches are not
  // consulted here, so code can also move an axis locked to the user.
  if (free.x > 0) position.x += shift.x;
  if (free.y > 0) position.y += shift.y;
  SceneObject* c = Content.Get();
  if (c->Rect.AnchoredPosition != position) {
    c->Rect.AnchoredPosition = position;
    OnValueChanged.Invoke(NormalizedPosition());
  }
  // Otherwise a leftover glide would carry the content away from the requested place.
  Velocity = {};
}

void ScrollView::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }
void ScrollView::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }

}  // namespace Engine
