#include "engine/ui/ui_frame.h"

#include <algorithm>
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

// Whether a group below `o` ignores its parents' groups (and may show again
// under a group that hides `o`).
bool IgnoringGroupBelow(const SceneObject& o) {
  for (const auto& child : o.Children()) {
    if (!child->ActiveInHierarchy()) continue;
    for (const auto& c : child->Components())
      if (auto* g = ComponentCast<CanvasGroup>(c.get()); g && g->Enabled() && g->IgnoreParentGroups) return true;
    if (IgnoringGroupBelow(*child)) return true;
  }
  return false;
}

// Calls visit(object, graphic, state, localRect, world) for every enabled graphic in draw order.
// `Drawing`: only what can draw matters, so subtrees that draw nothing (faded
// out by a group, or clipped to nothing by a mask) are not walked; hit tests
// still see them.
template <bool Drawing, class Visit>
void VisitNode(SceneObject& o, const Canvas* drawingCanvas, VisitState state, Visit& visit) {
  if (!o.ActiveInHierarchy()) return;
  // Objects with a canvas are few: look for one cheaply before asking properly.
  bool hasCanvas = false;
  for (const auto& c : o.Components()) hasCanvas = hasCanvas || ComponentCast<Canvas>(c.get());
  if (hasCanvas)
    if (auto* nested = o.GetComponent<Canvas>(); nested && nested != drawingCanvas && nested->Enabled() &&
                                                  nested->OverrideSorting && !nested->IsRootCanvas())
      return;  // drawn in its own sorting slot
  const Rect local = RectMath::LocalRectIn(o, state.ParentRect);
  const Affine2D world = state.World * RectMath::LocalToParentIn(o, state.ParentRect);

  const Mask* mask = nullptr;
  for (const auto& c : o.Components()) {
    if (auto* g = ComponentCast<CanvasGroup>(c.get()); g && g->Enabled()) {
      if (g->IgnoreParentGroups) {
        state.Alpha = g->Alpha;
        state.Interactable = g->Interactable;
        state.Blocks = g->BlocksRaycasts;
      } else {
        state.Alpha *= g->Alpha;
        state.Interactable = state.Interactable && g->Interactable;
        state.Blocks = state.Blocks && g->BlocksRaycasts;
      }
    } else if (auto* m = ComponentCast<Mask>(c.get()); m && m->Enabled()) {
      mask = m;
    }
  }
  if constexpr (Drawing)
    if (state.Alpha <= 0 && !IgnoringGroupBelow(o)) return;
  for (const auto& c : o.Components()) {
    auto* g = ComponentCast<Graphic>(c.get());
    if (!g || !g->Enabled()) continue;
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
