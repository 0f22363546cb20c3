/*
 * Scales canvases to the screen and decides the order they draw in. Enabled canvases enter
 * themselves in one shared list, and SortedCanvases filters and sorts that list into the caller's
 * vector. Root status is worked out by walking the parents on each call, so reparenting needs no
 * bookkeeping here.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/layout_system.h"
#include "engine/ui/screen.h"

namespace Engine {
namespace {
struct CanvasList {
  std::vector<Canvas*> Enabled;
  uint64_t NextOrder = 1;
};
CanvasList& List() {
  static CanvasList l;
  return l;
}
}  // namespace

// Blending logarithms lets half and double cancel out: a 540 x 3840 screen against 1080 x 1920 at
// match 0.5 gives logs -1 and 1, so a scale of 1. A reference side of zero or less also gives 1.
float Canvas::ScaleFactor() const {
  if (ReferenceResolution.x <= 0 || ReferenceResolution.y <= 0) return 1;
  const float logW = std::log2(Screen::Width() / ReferenceResolution.x);
  const float logH = std::log2(Screen::Height() / ReferenceResolution.y);
  const float m = std::clamp(MatchWidthOrHeight, 0.f, 1.f);
  return std::exp2(logW + (logH - logW) * m);
}

bool Canvas::IsRootCanvas() const {
  const SceneObject* o = GetSceneObject();
  if (!o) return false;
  for (const SceneObject* p = o->Parent(); p; p = p->Parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::RootCanvas() {
  Canvas* root = this;
  for (const SceneObject* p = GetSceneObject() ? GetSceneObject()->Parent() : nullptr; p; p = p->Parent())
    if (auto* c = p->GetComponent<Canvas>()) root = c;
  return root;
}

// A nested canvas without OverrideSorting takes the order of the nearest ancestor canvas that
// sorts for itself.
int Canvas::EffectiveSortingOrder() const {
  if (IsRootCanvas() || OverrideSorting) return SortingOrder;
  const SceneObject* o = GetSceneObject();
  for (const SceneObject* p = o ? o->Parent() : nullptr; p; p = p->Parent())
    if (auto* c = p->GetComponent<Canvas>(); c && (c->OverrideSorting || c->IsRootCanvas())) return c->SortingOrder;
  return SortingOrder;
}

void Canvas::OnEnable() {
  // Assigned once, on the first enable, so disabling and enabling again keeps the canvas's place
  // among equal sorting orders. Zero means unassigned, which is why NextOrder starts at 1.
  if (order_ == 0) order_ = List().NextOrder++;
  List().Enabled.push_back(this);
}

void Canvas::OnDisable() {
  auto& v = List().Enabled;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Canvas::SortedCanvases(std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : List().Enabled)
    if (c->IsRootCanvas() || c->OverrideSorting) out.push_back(c);
  // Insertion sort: a handful of canvases, and no buffer to allocate every frame.
  auto before = [](const Canvas* a, const Canvas* b) {
    if (a->SortingOrder != b->SortingOrder) return a->SortingOrder < b->SortingOrder;
    return a->order_ < b->order_;
  };
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

void Canvas::ForceUpdateCanvases() { LayoutSystem::Run(); }

}  // namespace Engine
