/*
 * Measures UI elements against viewports and cameras, and scrolls content with tweens. The
 * measurements start from world corners written into the shared corners array, which the next
 * measurement overwrites, so GetWorldRect returns its result by value. The scroll routines update
 * the canvases first, then measure, limit the vertical movement by the content's extent and wait
 * for the tween.
 */
#include "toolkit/ui/canvas_extensions.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/scroll_view.h"

namespace Scripts::Orrindale {

using Engine::Rect;
using Engine::Vector2;
namespace RectMath = Engine::RectMath;

namespace {
bool Overlaps(const Rect& a, const Rect& b) {
  // The comparisons are strict, so rectangles that only share an edge do not overlap.
  return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
}
}  // namespace

Rect CanvasExtensions::GetWorldRect(const Engine::SceneObject& element, bool onlyWorldCorners) {
  RectMath::GetWorldCorners(element, corners);
  // Opposite corners are enough for an upright rectangle: 0 is the bottom left and 2 the top
  // right.
  const Vector2 bl = corners[0], tr = corners[2];
  const Vector2 centre = (bl + tr) * 0.5f;
  Vector2 size = tr - bl;
  if (!onlyWorldCorners) size = RectMath::Size(element);
  return {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
}

int CanvasExtensions::IsElementVisible(Engine::ScrollView& scrollView, const Engine::SceneObject& element,
                                       Vector2 buffer) {
  Engine::SceneObject* viewport = scrollView.ViewportObject();
  // Without a viewport the answer is 0, the same as for a visible element.
  if (!viewport) return 0;
  const Rect view = GetWorldRect(*viewport, true);
  Rect e = GetWorldRect(element, true);
  const Vector2 c = e.Center();
  // The buffer is the total taken off each dimension, and the centre stays put: a width of 100
  // with a buffer of 20 becomes 80, 10 less on either side.
  e.width -= buffer.x;
  e.height -= buffer.y;
  e.x = c.x - e.width / 2;
  e.y = c.y - e.height / 2;
  if (Overlaps(view, e)) return 0;
  // The bottom edges alone decide the sign, so an element that is only off to one side also gets 1
  // or -1.
  return view.y < e.y ? 1 : -1;
}

int CanvasExtensions::CountCornersVisibleFrom(const Engine::SceneObject& element, const Engine::Camera& camera) {
  RectMath::GetWorldCorners(element, corners);
  const Rect screen = camera.PixelRect();
  int n = 0;
  for (const Vector2& corner : corners) {
    const Engine::Vector3 p = camera.WorldToScreenPoint({corner.x, corner.y, 0});
    // The far edges are exclusive: on a screen 1920 wide starting at 0, x = 0 counts and x = 1920
    // does not.
    if (p.x >= screen.x && p.x < screen.XMax() && p.y >= screen.y && p.y < screen.YMax()) ++n;
  }
  return n;
}

bool CanvasExtensions::IsFullyVisibleFrom(const Engine::SceneObject& e, const Engine::Camera& c) {
  return CountCornersVisibleFrom(e, c) == 4;
}
bool CanvasExtensions::IsVisibleFrom(const Engine::SceneObject& e, const Engine::Camera& c) {
  return CountCornersVisibleFrom(e, c) > 0;
}

Vector2 CanvasExtensions::GetMousePositionOnCanvasPlane(const Engine::Canvas& canvas) {
  return GetMousePositionOnCanvasPlane(canvas, Engine::Camera::Main());
}

Vector2 CanvasExtensions::GetMousePositionOnCanvasPlane(const Engine::Canvas& canvas, const Engine::Camera& camera) {
  const Vector2 mouse = Engine::Input::MousePosition();
  switch (canvas.RenderMode) {
    // An overlay canvas is laid out in screen pixels, so the pointer needs no conversion.
    case Engine::CanvasRenderMode::ScreenSpaceOverlay: return mouse;
    case Engine::CanvasRenderMode::ScreenSpaceCamera: return camera.ScreenToWorldPoint({mouse.x, mouse.y, 0}).XY();
    case Engine::CanvasRenderMode::WorldSpace: {
      Engine::Log::Assert("GetMousePositionOnCanvasPlane() doesn't currently support world-space canvases.");
      // Our camera looks straight down z, so the ray through the pointer meets
      // the canvas plane at the pointer's own point.
      (void)canvas;
      return camera.ScreenToWorldPoint({mouse.x, mouse.y, 0}).XY();
    }
  }
  return mouse;
}

Engine::Routine CanvasExtensions::ScrollTo(Engine::Handle<Engine::ScrollView> scrollView, Engine::Handle<Engine::SceneObject> target) {
  if (!target) {
    Engine::Log::Assert("tf was null in scrollto");
    co_return;
  }
  if (!scrollView || !scrollView->Content) co_return;
  // Pending layout changes have to be applied before positions and sizes are read, or the target
  // would be computed from stale rectangles.
  Engine::Canvas::ForceUpdateCanvases();
  Engine::SceneObject* sv = scrollView->GetSceneObject();
  Engine::SceneObject* content = scrollView->Content.Get();
  Engine::SceneObject* viewport = scrollView->ViewportObject();
  // Both points are taken into the scroll view's own space, so their difference is not affected by
  // its scale on screen.
  const Vector2 contentPos = RectMath::InverseTransformPoint(*sv, RectMath::GetWorldPosition(*content).XY());
  const Vector2 targetPos = RectMath::InverseTransformPoint(*sv, RectMath::GetWorldPosition(*target).XY());
  const float a = contentPos.y - targetPos.y;
  const float viewHeight = RectMath::Size(*sv).y;
  // Aims to leave the target a third of the view down, within the scrollable range. With a = 500,
  // a view of 300 and content of 1000 in a viewport of 300, y is min(400, 700) = 400. Content
  // shorter than the viewport gives a negative limit, which the outer max turns into 0.
  const float y = std::max(0.f, std::min(a - viewHeight / 3, RectMath::Size(*content).y - RectMath::Size(*viewport).y));
  Engine::Tween t = Engine::TweenTo::AnchorPos(content, {0, y}, 0.5f);
  co_await t;
}

Engine::Routine CanvasExtensions::ScrollToTrue(Engine::Handle<Engine::ScrollView> scrollView,
                                               Engine::Handle<Engine::SceneObject> target) {
  // The default axis leaves the horizontal position alone.
  co_await ScrollToTrue(scrollView, target, {0, 1});
}

Engine::Routine CanvasExtensions::ScrollToTrue(Engine::Handle<Engine::ScrollView> scrollView,
                                               Engine::Handle<Engine::SceneObject> target, Vector2 axis) {
  if (!scrollView || !scrollView->Content || !target) co_return;
  Engine::Canvas::ForceUpdateCanvases();
  Engine::SceneObject* content = scrollView->Content.Get();
  const Rect c = GetWorldRect(*content, true);
  const Rect v = GetWorldRect(*scrollView->ViewportObject(), true);
  const Rect t = GetWorldRect(*target, true);
  // The world-space shift that would bring the target's centre onto the viewport's centre. Only
  // its vertical part is limited below.
  const Vector2 d = v.Center() - t.Center();
  float a = d.y;
  // The content never uncovers the viewport.
  if (v.YMax() > c.YMax() + a) a = v.YMax() - c.YMax();
  if (v.y < c.y + a) a = v.y - c.y;
  const Engine::Vector3 scale = RectMath::LossyScale(*scrollView->GetSceneObject());
  // Anchored positions are in local units, so the world shift is divided by the scale: 100 at
  // scale 2 becomes 50. A zero scale counts as 1 to avoid dividing by zero, and an axis component
  // of 0 cancels that direction.
  const Vector2 offset{d.x * axis.x / (scale.x != 0 ? scale.x : 1), a * axis.y / (scale.y != 0 ? scale.y : 1)};
  Engine::Tween tw = Engine::TweenTo::AnchorPos(content, content->Rect.AnchoredPosition + offset, 0.5f);
  co_await tw;
}

Engine::Routine CanvasExtensions::ScrollToY(Engine::Handle<Engine::ScrollView> scrollView, float y) {
  if (!scrollView || !scrollView->Content) co_return;
  Engine::Canvas::ForceUpdateCanvases();
  Engine::SceneObject* content = scrollView->Content.Get();
  const Rect c = GetWorldRect(*content, true);
  const Rect v = GetWorldRect(*scrollView->ViewportObject(), true);
  // Here y is a world-space height, and a is the shift that would centre it in the viewport.
  float a = v.Center().y - y;
  // For a view from 0 to 300 and content from -700 to 300, a shift of -100 would pull the
  // content's top down to 200, so a becomes 0.
  if (v.YMax() > c.YMax() + a) a = v.YMax() - c.YMax();
  if (v.y < c.y + a) a = v.y - c.y;
  Engine::Tween tw = Engine::TweenTo::AnchorPos(content, {content->Rect.AnchoredPosition.x, a}, 0.5f);
  co_await tw;
}

}  // namespace Scripts::Orrindale
