#include "engine/ui/ui_frame.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <typeinfo>
#include <cmath>

#include "engine/core/component_cast.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_system.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_math.h"

namespace Engine {
namespace {

struct VisitState {
  Affine2D World;
  Rect ParentRect;
  float Alpha = 1;
  bool Interactable = true;
  bool Blocks = true;
  bool HasClip = false;
  Rect Clip;
};

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Rect BoundsOf(const Affine2D& m, const Rect& r) {
  const Vector2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, r.YMax()}), m.Apply({r.XMax(), r.YMax()}), m.Apply({r.XMax(), r.y})};
  return Rect::BoundsOf(c);
}

// What the walk needs to know of a component, worked out once per concrete
// type: the walk visits every component of every object each frame.
enum Kind : uint8_t { kCanvas = 1, kGroup = 2, kMask = 4, kGraphic = 8 };

uint8_t KindsOf(Component* c) {
  struct Entry {
    const std::type_info* Type = nullptr;
    uint8_t Kinds = 0;
  };
  static constexpr size_t kSlots = 512;  // far more than there are component classes
  static thread_local std::array<Entry, kSlots> table{};
  const std::type_info* type = &typeid(*c);
  size_t slot = (reinterpret_cast<uintptr_t>(type) >> 4) & (kSlots - 1);
  for (size_t probes = 0; probes < kSlots; ++probes, slot = (slot + 1) & (kSlots - 1)) {
    Entry& e = table[slot];
    if (e.Type == type) return e.Kinds;
    if (e.Type) continue;
    e.Type = type;
    e.Kinds = static_cast<uint8_t>((ComponentCast<Canvas>(c) ? kCanvas : 0) | (ComponentCast<CanvasGroup>(c) ? kGroup : 0) |
                                   (ComponentCast<Mask>(c) ? kMask : 0) | (ComponentCast<Graphic>(c) ? kGraphic : 0));
    return e.Kinds;
  }
  return static_cast<uint8_t>((ComponentCast<Canvas>(c) ? kCanvas : 0) | (ComponentCast<CanvasGroup>(c) ? kGroup : 0) |
                              (ComponentCast<Mask>(c) ? kMask : 0) | (ComponentCast<Graphic>(c) ? kGraphic : 0));
}

// Whether a group below `o` ignores its parents' groups (and may show again
// under a group that hides `o`).
bool IgnoringGroupBelow(const SceneObject& o) {
  for (const auto& child : o.Children()) {
    if (!child->ActiveInHierarchy()) continue;
    for (const auto& c : child->Components())
      if (KindsOf(c.get()) & kGroup)
        if (auto* g = static_cast<CanvasGroup*>(c.get()); g->Enabled() && g->IgnoreParentGroups) return true;
    if (IgnoringGroupBelow(*child)) return true;
  }
  return false;
}

// The rect maths of an object without a canvas (RectMath's, less the lookup
// of a root canvas, which only an object with a canvas can be).
Rect PlainLocalRect(const SceneObject& o, const Rect& parent) {
  const RectTransform& r = o.Rect;
  const Vector2 size{(r.AnchorMax.x - r.AnchorMin.x) * parent.width + r.SizeDelta.x,
                     (r.AnchorMax.y - r.AnchorMin.y) * parent.height + r.SizeDelta.y};
  return {-r.Pivot.x * size.x, -r.Pivot.y * size.y, size.x, size.y};
}

Affine2D PlainLocalToParent(const SceneObject& o, const Rect& pr) {
  const RectTransform& r = o.Rect;
  const float ax = r.AnchorMin.x + (r.AnchorMax.x - r.AnchorMin.x) * r.Pivot.x;
  const float ay = r.AnchorMin.y + (r.AnchorMax.y - r.AnchorMin.y) * r.Pivot.y;
  return Affine2D::Trs({pr.x + ax * pr.width + r.AnchoredPosition.x, pr.y + ay * pr.height + r.AnchoredPosition.y},
                       r.LocalEulerAngles.z, {r.LocalScale.x, r.LocalScale.y});
}

// Calls visit(object, graphic, state, localRect, world) for every enabled graphic in draw order.
// `Drawing`: only what can draw matters, so subtrees that draw nothing (faded
// out by a group, or clipped to nothing by a mask) are not walked; hit tests
// still see them.
template <bool Drawing, class Visit>
void VisitNode(SceneObject& o, const Canvas* drawingCanvas, VisitState state, Visit& visit) {
  if (!o.ActiveInHierarchy()) return;
  uint8_t kinds = 0;
  for (const auto& c : o.Components()) kinds |= KindsOf(c.get());
  if (kinds & kCanvas)
    if (auto* nested = o.GetComponent<Canvas>(); nested && nested != drawingCanvas && nested->Enabled() &&
                                                  nested->OverrideSorting && !nested->IsRootCanvas())
      return;  // drawn in its own sorting slot
  const Rect local = (kinds & kCanvas) ? RectMath::LocalRectIn(o, state.ParentRect) : PlainLocalRect(o, state.ParentRect);
  const Affine2D world = state.World * ((kinds & kCanvas) ? RectMath::LocalToParentIn(o, state.ParentRect)
                                                          : PlainLocalToParent(o, state.ParentRect));

  const Mask* mask = nullptr;
  if (kinds & (kGroup | kMask))
    for (const auto& c : o.Components()) {
      const uint8_t k = KindsOf(c.get());
      if (k & kGroup) {
        auto* g = static_cast<CanvasGroup*>(c.get());
        if (!g->Enabled()) continue;
        if (g->IgnoreParentGroups) {
          state.Alpha = g->Alpha;
          state.Interactable = g->Interactable;
          state.Blocks = g->BlocksRaycasts;
        } else {
          state.Alpha *= g->Alpha;
          state.Interactable = state.Interactable && g->Interactable;
          state.Blocks = state.Blocks && g->BlocksRaycasts;
        }
      } else if (k & kMask) {
        if (auto* m = static_cast<Mask*>(c.get()); m->Enabled()) mask = m;
      }
    }
  if constexpr (Drawing)
    if (state.Alpha <= 0 && !IgnoringGroupBelow(o)) return;
  if (kinds & kGraphic)
    for (const auto& c : o.Components()) {
      if (!(KindsOf(c.get()) & kGraphic)) continue;
      auto* g = static_cast<Graphic*>(c.get());
      if (!g->Enabled()) continue;
      if (mask && !mask->ShowMaskGraphic) {
        visit(o, *g, state, local, world, false);
        continue;
      }
      visit(o, *g, state, local, world, true);
    }
  if (mask) {
    const Rect bounds = BoundsOf(world, local);
    state.Clip = state.HasClip ? Intersect(state.Clip, bounds) : bounds;
    state.HasClip = true;
    // A clip only ever narrows: nothing below can draw.
    if constexpr (Drawing)
      if (state.Clip.width <= 0 || state.Clip.height <= 0) return;
  }
  state.World = world;
  state.ParentRect = local;
  for (size_t i = 0; i < o.Children().size(); ++i) VisitNode<Drawing>(*o.Children()[i], drawingCanvas, state, visit);
}

template <bool Drawing, class Visit>
void VisitCanvases(Visit& visit) {
  static std::vector<Canvas*> canvases;
  Canvas::SortedCanvases(canvases);
  for (Canvas* canvas : canvases) {
    SceneObject* o = canvas->GetSceneObject();
    if (!o || !o->ActiveInHierarchy()) continue;
    VisitState state;
    if (SceneObject* parent = o->Parent()) {
      state.World = RectMath::LocalToWorld(*parent);
      state.ParentRect = RectMath::LocalRect(*parent);
      const CanvasGroup::Effect e = CanvasGroup::Combined(*parent);
      state.Alpha = e.Alpha;
      state.Interactable = e.Interactable;
      state.Blocks = e.BlocksRaycasts;
    } else {
      state.ParentRect = RectMath::ParentRect(*o);
    }
    VisitNode<Drawing>(*o, canvas, state, visit);
  }
}

struct HitCandidate {
  Graphic* Target;
  SceneObject* Object;
  Affine2D World;
  Rect Local;
  bool Interactable;
  bool HasClip;
  Rect Clip;
};

}  // namespace

void UiFrame::BuildMesh(UiMesh& mesh) {
  LayoutSystem::Run();
  mesh.Clear();
  auto visit = [&](SceneObject&, Graphic& g, const VisitState& s, const Rect& local, const Affine2D& world, bool draw) {
    if (!draw || s.Alpha <= 0) return;
    if (s.HasClip && (s.Clip.width <= 0 || s.Clip.height <= 0)) return;
    // An image draws inside its rect: one wholly outside the clip (a room
    // scrolled out of the viewport) adds nothing. Text and other graphics
    // may overflow their rect and are always written.
    if (s.HasClip && ComponentCast<Image>(&g)) {
      const Rect bounds = BoundsOf(world, local);
      if (bounds.x >= s.Clip.XMax() || bounds.XMax() <= s.Clip.x || bounds.y >= s.Clip.YMax() ||
          bounds.YMax() <= s.Clip.y)
        return;
    }
    MeshWriter w;
    w.Mesh = &mesh;
    w.World = world;
    w.LocalRect = local;
    w.Alpha = s.Alpha;
    w.Clip = s.HasClip ? &s.Clip : nullptr;
    w.Mat = g.GetMaterial().get();
    w.PixelsPerUnit = std::sqrt(std::fabs(world.Determinant()));
    g.Populate(w);
  };
  VisitCanvases<true>(visit);
}

HitTarget UiFrame::Raycast(Vector2 p) {
  static std::vector<HitCandidate> candidates;
  candidates.clear();
  auto visit = [&](SceneObject& o, Graphic& g, const VisitState& s, const Rect& local, const Affine2D& world, bool) {
    if (!g.RaycastTarget || !s.Blocks) return;
    candidates.push_back({&g, &o, world, local, s.Interactable, s.HasClip, s.Clip});
  };
  VisitCanvases<false>(visit);
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (it->HasClip && !it->Clip.Contains(p)) continue;
    if (std::fabs(it->World.Determinant()) < 1e-12f) continue;
    const Vector2 local = it->World.Inverse().Apply(p);
    if (!it->Local.Contains(local) || !it->Target->AcceptsHit(local)) continue;
    return {it->Target, it->Object, it->Interactable};
  }
  return {};
}

}  // namespace Engine
