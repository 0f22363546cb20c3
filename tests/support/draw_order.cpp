/*
 * Lists what the UI draws, from back to front, so that a test can ask what covers an object.
 * DrawnGraphics runs the layout, takes the canvases in sorting order and lets Visit walk each
 * tree, carrying the group alpha and the mask clip downwards. The position in that list is the
 * drawing order, and DrawnOver relies on it: whatever comes after the target's last graphic and
 * overlaps its area lies on top. Each query builds the list anew, so it shows the scene as it is
 * at the call.
 */
#include "tests/support/draw_order.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_system.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/text_label.h"

namespace TestSupport {

namespace {

// Rectangles that do not meet give zero size, not a negative one: spans 0-10 and 20-30 yield x0 =
// 20, x1 = 10 and width 0.
Engine::Rect Intersect(const Engine::Rect& a, const Engine::Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Adds an object's own graphics before those of its children, so parents lie beneath them. alpha
// and clip are passed by value, which keeps one child's changes from reaching its siblings.
void Visit(Engine::SceneObject& o, const Engine::Canvas* drawing, float alpha, bool clipped, Engine::Rect clip,
           std::vector<DrawnGraphic>& out) {
  if (!o.ActiveInHierarchy()) return;
  if (auto* nested = o.GetComponent<Engine::Canvas>();
      nested && nested != drawing && nested->Enabled() && nested->OverrideSorting && !nested->IsRootCanvas())
    return;  // drawn in its own sorting slot
  // Groups multiply down the tree, so 0.5 inside 0.5 gives 0.25. One that ignores its parents
  // starts again from its own alpha.
  for (const auto& c : o.Components())
    if (auto* group = dynamic_cast<Engine::CanvasGroup*>(c.get()); group && group->Enabled())
      alpha = group->IgnoreParentGroups ? group->Alpha : alpha * group->Alpha;
  const Engine::Rect bounds = Engine::RectMath::WorldBounds(o);
  const Engine::Mask* mask = o.GetComponent<Engine::Mask>();
  // A disabled mask neither hides its graphic nor clips its children.
  if (mask && !mask->Enabled()) mask = nullptr;
  for (const auto& c : o.Components()) {
    auto* graphic = dynamic_cast<Engine::Graphic*>(c.get());
    if (!graphic || !graphic->Enabled()) continue;
    // A label without text draws nothing.
    if (auto* label = dynamic_cast<Engine::TextLabel*>(graphic); label && label->GetText().empty()) continue;
    // Hides just the graphics on the mask's own object; the children are still visited and clipped
    // below.
    if (mask && !mask->ShowMaskGraphic) continue;
    const float a = alpha * graphic->GetColor().a * graphic->StateTint.a;
    const Engine::Rect drawn = clipped ? Intersect(bounds, clip) : bounds;
    if (a > 0 && drawn.width > 0 && drawn.height > 0) out.push_back({&o, drawn, a});
  }
  // Set after the object's own graphics, so the mask narrows its descendants. Nested masks leave
  // just the area they share.
  if (mask) {
    clip = clipped ? Intersect(clip, bounds) : bounds;
    clipped = true;
  }
  for (const auto& child : o.Children()) Visit(*child, drawing, alpha, clipped, clip, out);
}

// The root counts as within itself.
bool Within(const Engine::SceneObject* o, const Engine::SceneObject& root) {
  for (; o; o = o->Parent())
    if (o == &root) return true;
  return false;
}

}  // namespace

std::vector<DrawnGraphic> DrawnGraphics() {
  // Bounds are read from the laid-out rectangles, so changes made by the test must be laid out
  // first.
  Engine::LayoutSystem::Run();
  std::vector<Engine::Canvas*> canvases;
  Engine::Canvas::SortedCanvases(canvases);
  std::vector<DrawnGraphic> out;
  for (Engine::Canvas* canvas : canvases) {
    Engine::SceneObject* o = canvas->GetSceneObject();
    if (!o || !o->ActiveInHierarchy()) continue;
    // Starts from the groups above the canvas, because Visit applies the canvas object's own group
    // and would otherwise count it twice.
    const float alpha = o->Parent() ? Engine::CanvasGroup::Combined(*o->Parent()).Alpha : 1.f;
    Visit(*o, canvas, alpha, false, {}, out);
  }
  return out;
}

std::vector<DrawnGraphic> DrawnOver(const Engine::SceneObject& target, float slack, float minAlpha) {
  const std::vector<DrawnGraphic> drawn = DrawnGraphics();
  // The target's own graphic gives the area; a holder without one, what its
  // children draw.
  Engine::Rect area{}, own{};
  bool found = false, hasOwn = false;
  size_t last = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    if (!Within(drawn[i].Object, target)) continue;
    const Engine::Rect& b = drawn[i].Bounds;
    // Takes the first graphic on the target itself; later ones on the same object do not change
    // the area.
    if (drawn[i].Object == &target && !hasOwn) {
      own = b;
      hasOwn = true;
    }
    if (!found) {
      area = b;
    } else {
      // Grows the area to the smallest rectangle around both. The left and top edges are kept
      // aside because area is overwritten while its old far edges are still needed.
      const float x0 = std::min(area.x, b.x), y0 = std::min(area.y, b.y);
      area = {x0, y0, std::max(area.XMax(), b.XMax()) - x0, std::max(area.YMax(), b.YMax()) - y0};
    }
    found = true;
    last = i;
  }
  if (hasOwn) area = own;
  std::vector<DrawnGraphic> over;
  if (!found) return over;
  // Starting after the last graphic of the whole subtree keeps the target's own children from
  // counting as covers.
  for (size_t i = last + 1; i < drawn.size(); ++i) {
    const DrawnGraphic& g = drawn[i];
    if (g.Alpha < minAlpha) continue;
    const Engine::Rect both = Intersect(area, g.Bounds);
    // Both sides must exceed the slack: with a slack of 1, an overlap of 40 by 0.5 is ignored.
    if (both.width > slack && both.height > slack) over.push_back(g);
  }
  return over;
}

// Gives the visible part of the target's first graphic, after masks, or an empty rectangle when it
// draws nothing. What its children draw is not counted.
Engine::Rect DrawnBounds(const Engine::SceneObject& target) {
  for (const DrawnGraphic& g : DrawnGraphics())
    if (g.Object == &target) return g.Bounds;
  return {};
}

std::string Describe(const std::vector<DrawnGraphic>& graphics) {
  std::string text;
  for (const DrawnGraphic& g : graphics) {
    std::string path;
    // Climbs from the object to the root and puts each name in front, giving a path such as
    // /Canvas/Panel/Button that tells objects of the same name apart.
    for (const Engine::SceneObject* o = g.Object; o; o = o->Parent()) path = "/" + o->Name() + path;
    text += g.Object->Name() + " (" + path + ")\n";
  }
  return text;
}

}  // namespace TestSupport
