/*
 * Turns anchors, pivots, sizes, rotation and scale into rects and matrices, and converts points
 * between local, parent and world space. Nothing is cached: each query walks the parent chain, so
 * a change to an ancestor shows in the next call. Rects must be worked out from the root down,
 * because stretched anchors need the parent's size first. The setters run the same formulas
 * backwards and write only the anchored position, the size delta or the local z. A root overlay
 * canvas is the special case throughout, taking its size and place from the screen.
 */
#include "engine/ui/rect_math.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"

namespace Engine::RectMath {
namespace {

// A root overlay canvas: covers the screen, scaled by its factor.
const Canvas* OverlayRoot(const SceneObject& o) {
  // A cheap way out for plain objects, before the component lookup and the walk up the parents.
  if (o.Components().empty()) return nullptr;
  const Canvas* c = o.GetComponent<Canvas>();
  if (!c || c->RenderMode != CanvasRenderMode::ScreenSpaceOverlay) return nullptr;
  // A canvas nested under another canvas is laid out like an ordinary element.
  for (const SceneObject* p = o.Parent(); p; p = p->Parent())
    if (p->GetComponent<Canvas>()) return nullptr;
  return c;
}

Vector2 RectSize(const SceneObject& o, const Rect& parent) {
  const RectTransform& r = o.Rect;
  // Anchors 0 to 1 in a parent 400 wide with a size delta of -20 give 380. With both anchors
  // equal, the size delta is the whole size.
  return {(r.AnchorMax.x - r.AnchorMin.x) * parent.width + r.SizeDelta.x,
          (r.AnchorMax.y - r.AnchorMin.y) * parent.height + r.SizeDelta.y};
}

}  // namespace

Rect ParentRect(const SceneObject& o) {
  if (const SceneObject* p = o.Parent()) return LocalRect(*p);
  return {0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

Rect LocalRectIn(const SceneObject& o, const Rect& parentRect) {
  Vector2 size;
  if (const Canvas* c = OverlayRoot(o)) {
    const float s = c->ScaleFactor();
    // Dividing by the factor gives the size in canvas units: a 1080-pixel screen at factor 2 is
    // 540 units wide, and LocalToParent scales it back up.
    size = {Screen::Width() / s, Screen::Height() / s};
  } else {
    size = RectSize(o, parentRect);
  }
  // The pivot is the origin, so a 200 by 100 rect with a centred pivot starts at (-100, -50).
  return {-o.Rect.Pivot.x * size.x, -o.Rect.Pivot.y * size.y, size.x, size.y};
}

Rect LocalRect(const SceneObject& o) {
  // From the root down: one rect per level (a root overlay canvas ignores
  // the rect around it).
  constexpr int kMaxDepth = 64;
  const SceneObject* chain[kMaxDepth];
  int depth = 0;
  const SceneObject* p = &o;
  for (; p && depth < kMaxDepth; p = p->Parent()) chain[depth++] = p;
  // Past 64 levels, p is the nearest ancestor that did not fit in the array. Its rect, found by
  // recursion, is the parent rect the loop starts from.
  Rect rect = p ? LocalRect(*p)
                : Rect{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  for (int i = depth - 1; i >= 0; --i) rect = LocalRectIn(*chain[i], rect);
  return rect;
}

Affine2D LocalToParentIn(const SceneObject& o, const Rect& pr) {
  const RectTransform& r = o.Rect;
  if (const Canvas* c = OverlayRoot(o)) {
    const float s = c->ScaleFactor();
    return Affine2D::Trs({r.Pivot.x * Screen::Width(), r.Pivot.y * Screen::Height()}, 0, {s, s});
  }
  // The anchor reference point lies between the two anchors by the pivot's share: anchors 0.25 and
  // 0.75 with pivot 0.5 give 0.5. In a parent rect starting at -200 and 400 wide that is x = 0,
  // before the anchored position is added.
  const float ax = r.AnchorMin.x + (r.AnchorMax.x - r.AnchorMin.x) * r.Pivot.x;
  const float ay = r.AnchorMin.y + (r.AnchorMax.y - r.AnchorMin.y) * r.Pivot.y;
  return Affine2D::Trs({pr.x + ax * pr.width + r.AnchoredPosition.x, pr.y + ay * pr.height + r.AnchoredPosition.y},
                       r.LocalEulerAngles.z, {r.LocalScale.x, r.LocalScale.y});
}

Vector2 Size(const SceneObject& o) {
  Rect r = LocalRect(o);
  return {r.width, r.height};
}

Vector3 GetLocalPosition(const SceneObject& o) {
  const RectTransform& r = o.Rect;
  if (OverlayRoot(o)) {
    return {r.Pivot.x * Screen::Width(), r.Pivot.y * Screen::Height(), r.LocalZ};
  }
  const Rect pr = ParentRect(o);
  const float ax = r.AnchorMin.x + (r.AnchorMax.x - r.AnchorMin.x) * r.Pivot.x;
  const float ay = r.AnchorMin.y + (r.AnchorMax.y - r.AnchorMin.y) * r.Pivot.y;
  return {pr.x + ax * pr.width + r.AnchoredPosition.x, pr.y + ay * pr.height + r.AnchoredPosition.y, r.LocalZ};
}

void SetLocalPosition(SceneObject& o, Vector3 p) {
  if (OverlayRoot(o)) return;  // a root canvas is pinned to the screen
  const Vector3 now = GetLocalPosition(o);
  // With anchors, pivot and parent fixed, the local and anchored positions differ by a constant,
  // so the same shift fits both. Moving from 30 to 50 adds 20, whatever the anchors are.
  o.Rect.AnchoredPosition += Vector2{p.x - now.x, p.y - now.y};
  o.Rect.LocalZ = p.z;
}

Affine2D LocalToParent(const SceneObject& o) {
  const Vector3 p = GetLocalPosition(o);
  if (const Canvas* c = OverlayRoot(o)) {
    const float s = c->ScaleFactor();
    return Affine2D::Trs({p.x, p.y}, 0, {s, s});
  }
  return Affine2D::Trs({p.x, p.y}, o.Rect.LocalEulerAngles.z, {o.Rect.LocalScale.x, o.Rect.LocalScale.y});
}

Affine2D LocalToWorld(const SceneObject& o) {
  // From the root down, so each ancestor's rect is worked out once (asking
  // every level for its parent's rect goes up to the root again each time).
  constexpr int kMaxDepth = 64;
  const SceneObject* chain[kMaxDepth];
  int depth = 0;
  const SceneObject* p = &o;
  for (; p && depth < kMaxDepth; p = p->Parent()) chain[depth++] = p;
  if (p) {  // deeper than any screen: the plain way
    Affine2D m = LocalToParent(o);
    // The parent's matrix goes on the left, because a point passes through the child's matrix
    // first.
    for (const SceneObject* q = o.Parent(); q; q = q->Parent()) m = LocalToParent(*q) * m;
    return m;
  }
  // The last entry is the root, which has no parent, so this is the screen rect.
  Rect parentRect = ParentRect(*chain[depth - 1]);
  Affine2D m;
  for (int i = depth - 1; i >= 0; --i) {
    m = m * LocalToParentIn(*chain[i], parentRect);
    // The target's own rect is skipped, since only its children would need it.
    if (i > 0) parentRect = LocalRectIn(*chain[i], parentRect);
  }
  return m;
}

Affine2D WorldToLocal(const SceneObject& o) { return LocalToWorld(o).Inverse(); }

Vector3 GetWorldPosition(const SceneObject& o) {
  // The pivot is given in the parent's space, so the parent's matrix is the one to apply. The
  // object's own rotation and scale turn about the pivot and cannot move it.
  Affine2D parent = o.Parent() ? LocalToWorld(*o.Parent()) : Affine2D{};
  const Vector3 local = GetLocalPosition(o);
  const Vector2 w = parent.Apply({local.x, local.y});
  return {w.x, w.y, local.z};
}

void SetWorldPosition(SceneObject& o, Vector3 world) {
  Affine2D toParent = o.Parent() ? WorldToLocal(*o.Parent()) : Affine2D{};
  const Vector2 local = toParent.Apply({world.x, world.y});
  SetLocalPosition(o, {local.x, local.y, world.z});
}

// Multiplies scales level by level and ignores rotation. A root overlay canvas contributes its
// scale factor in place of its own LocalScale and leaves z alone.
Vector3 LossyScale(const SceneObject& o) {
  Vector3 s{1, 1, 1};
  for (const SceneObject* p = &o; p; p = p->Parent()) {
    if (const Canvas* c = OverlayRoot(*p)) {
      s.x *= c->ScaleFactor();
      s.y *= c->ScaleFactor();
    } else {
      s.x *= p->Rect.LocalScale.x;
      s.y *= p->Rect.LocalScale.y;
      s.z *= p->Rect.LocalScale.z;
    }
  }
  return s;
}

void GetLocalCorners(const SceneObject& o, Vector2 out[4]) {
  const Rect r = LocalRect(o);
  out[0] = {r.x, r.y};
  out[1] = {r.x, r.YMax()};
  out[2] = {r.XMax(), r.YMax()};
  out[3] = {r.XMax(), r.y};
}

void GetWorldCorners(const SceneObject& o, Vector2 out[4]) {
  GetLocalCorners(o, out);
  const Affine2D m = LocalToWorld(o);
  for (int i = 0; i < 4; ++i) out[i] = m.Apply(out[i]);
}

Rect WorldBounds(const SceneObject& o) {
  Vector2 c[4];
  GetWorldCorners(o, c);
  return Rect::BoundsOf(c);
}

Vector2 TransformPoint(const SceneObject& o, Vector2 local) { return LocalToWorld(o).Apply(local); }
Vector2 InverseTransformPoint(const SceneObject& o, Vector2 world) { return WorldToLocal(o).Apply(world); }

Vector2 ConvertPoint(const SceneObject& from, const SceneObject& to, Vector2 p) {
  return InverseTransformPoint(to, TransformPoint(from, p));
}

bool ContainsWorldPoint(const SceneObject& o, Vector2 world) {
  const Affine2D m = LocalToWorld(o);
  // A zero scale on an axis has no inverse, so this test must come before Inverse.
  if (std::fabs(m.Determinant()) < 1e-12f) return false;  // scaled to nothing
  return LocalRect(o).Contains(m.Inverse().Apply(world));
}

void SetSizeWithCurrentAnchors(SceneObject& o, Vector2 size) {
  const Rect pr = ParentRect(o);
  RectTransform& r = o.Rect;
  // RectSize solved for the size delta: a width of 300 under anchors 0 to 1 in a parent 400 wide
  // needs -100.
  r.SizeDelta = {size.x - (r.AnchorMax.x - r.AnchorMin.x) * pr.width, size.y - (r.AnchorMax.y - r.AnchorMin.y) * pr.height};
}

// The other axis is read first and passed back, so its visible size stays the same.
void SetWidth(SceneObject& o, float width) { SetSizeWithCurrentAnchors(o, {width, Size(o).y}); }
void SetHeight(SceneObject& o, float height) { SetSizeWithCurrentAnchors(o, {Size(o).x, height}); }

}  // namespace Engine::RectMath
