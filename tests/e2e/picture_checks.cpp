#include "tests/e2e/picture_checks.h"

#include <algorithm>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/screen.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_frame.h"
#include "game/autoplay/scripted_player.h"

namespace E2E {
namespace {

bool IsAncestorOf(const Engine::SceneObject* ancestor, const Engine::SceneObject* o) {
  for (; o; o = o->Parent())
    if (o == ancestor) return true;
  return false;
}

// The canvas whose place in the draw order `o` takes: the nearest root canvas
// or canvas that overrides its sorting above it.
const Engine::Canvas* SortingCanvas(const Engine::SceneObject* o) {
  for (; o; o = o->Parent())
    if (const auto* canvas = o->GetComponent<Engine::Canvas>(); canvas && (canvas->IsRootCanvas() || canvas->OverrideSorting))
      return canvas;
  return nullptr;
}

// Whether `top` is drawn after (over) `under`, neither inside the other:
// canvases in their sorted order, then the tree's order (siblings left to
// right, a parent before its children).
bool DrawnAfter(const Engine::SceneObject* top, const Engine::SceneObject* under) {
  const Engine::Canvas* topCanvas = SortingCanvas(top);
  const Engine::Canvas* underCanvas = SortingCanvas(under);
  if (topCanvas != underCanvas) {
    std::vector<Engine::Canvas*> order;
    Engine::Canvas::SortedCanvases(order);
    const auto at = [&order](const Engine::Canvas* c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
    return at(topCanvas) > at(underCanvas);
  }
  // The branches of the two below their deepest common ancestor.
  std::vector<const Engine::SceneObject*> topPath, underPath;
  for (const Engine::SceneObject* o = top; o; o = o->Parent()) topPath.push_back(o);
  for (const Engine::SceneObject* o = under; o; o = o->Parent()) underPath.push_back(o);
  auto t = topPath.rbegin(), u = underPath.rbegin();
  while (t != topPath.rend() && u != underPath.rend() && *t == *u) ++t, ++u;
  if (t == topPath.rend() || u == underPath.rend()) return false;  // one holds the other
  if ((*t)->Parent() == nullptr) return false;  // two scene roots: one canvas would hold both
  return (*t)->SiblingIndex() > (*u)->SiblingIndex();
}

void CollectLabels(Engine::SceneObject* root, std::vector<Engine::TextLabel*>& out) {
  if (!root || !root->ActiveInHierarchy()) return;
  std::vector<Engine::TextLabel*> labels;
  root->GetComponentsInChildren<Engine::TextLabel>(labels);
  out.insert(out.end(), labels.begin(), labels.end());
}

}  // namespace

::testing::AssertionResult Shown(const Engine::SceneObject* widget) {
  if (!widget) return ::testing::AssertionFailure() << "the widget is missing";
  const std::string name = "\"" + widget->Name() + "\"";
  if (!widget->ActiveInHierarchy()) return ::testing::AssertionFailure() << name << " is not active";
  const Engine::Rect bounds = Engine::RectMath::WorldBounds(*widget);
  const Engine::Vector2 centre = bounds.Center();
  if (!(Engine::Rect{0, 0, float(Engine::Screen::Width()), float(Engine::Screen::Height())}.Contains(centre)))
    return ::testing::AssertionFailure() << name << " lies off the screen, centred at " << centre.x << ", " << centre.y;
  float alpha = Engine::CanvasGroup::Combined(*widget).Alpha;
  if (const auto* graphic = widget->GetComponent<Engine::Graphic>()) alpha *= graphic->GetAlpha();
  if (alpha < 0.5f) return ::testing::AssertionFailure() << name << " is faded out (alpha " << alpha << ")";
  // What a tap meets there lies under the widget (a label's panel) or is a
  // part of it; anything visible drawn over it covers it (a clear tap area
  // over a label hides nothing).
  const Engine::HitTarget hit = Engine::UiFrame::Raycast(centre);
  const float hitAlpha =
      hit.Object && hit.Target ? Engine::CanvasGroup::Combined(*hit.Object).Alpha * hit.Target->GetAlpha() : 0;
  if (hit.Object && hitAlpha > 0.05f && !IsAncestorOf(widget, hit.Object) && !IsAncestorOf(hit.Object, widget) &&
      DrawnAfter(hit.Object, widget))
    return ::testing::AssertionFailure() << name << " is covered by \"" << hit.Object->Name() << "\"";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TextShown(const std::string& text) {
  std::vector<Engine::TextLabel*> labels;
  for (const auto& root : Engine::Scene::Roots()) CollectLabels(root.get(), labels);
  std::string why = "no active label reads \"" + text + "\"";
  for (Engine::TextLabel* label : labels) {
    if (PlainText(label->GetText()) != text) continue;
    ::testing::AssertionResult shown = Shown(label->GetSceneObject());
    if (shown) return shown;
    why = shown.message();
  }
  return ::testing::AssertionFailure() << why;
}

}  // namespace E2E
