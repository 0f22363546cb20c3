#pragma once
// Rectangle and visibility tests for UI elements, and animated scrolling of
// scroll views.
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace Engine {
class SceneObject;
class ScrollView;
class Canvas;
class Camera;
}  // namespace Engine

namespace Scripts::Orrindale {

class CanvasExtensions {
 public:
  // The element's rectangle in world units, centred on its world corners;
  // sized from the corners, or from its own width and height.
  static Engine::Rect GetWorldRect(const Engine::SceneObject& element, bool onlyWorldCorners);
  // 0 when the element (shrunk by the buffer) overlaps the viewport; 1 when it
  // lies above the view, -1 below.
  static int IsElementVisible(Engine::ScrollView& scrollView, const Engine::SceneObject& element,
                              Engine::Vector2 overlappingBuffer);
  static int CountCornersVisibleFrom(const Engine::SceneObject& element, const Engine::Camera& camera);
  static bool IsFullyVisibleFrom(const Engine::SceneObject& element, const Engine::Camera& camera);
  static bool IsVisibleFrom(const Engine::SceneObject& element, const Engine::Camera& camera);
  static Engine::Vector2 GetMousePositionOnCanvasPlane(const Engine::Canvas& canvas);
  static Engine::Vector2 GetMousePositionOnCanvasPlane(const Engine::Canvas& canvas, const Engine::Camera& camera);

  // Routines: each tweens the content for 0.5 s and ends when the tween does.
  static Engine::Routine ScrollTo(Engine::Handle<Engine::ScrollView> scrollView, Engine::Handle<Engine::SceneObject> target);
  static Engine::Routine ScrollToTrue(Engine::Handle<Engine::ScrollView> scrollView,
                                      Engine::Handle<Engine::SceneObject> target);
  static Engine::Routine ScrollToTrue(Engine::Handle<Engine::ScrollView> scrollView,
                                      Engine::Handle<Engine::SceneObject> target, Engine::Vector2 axis);
  static Engine::Routine ScrollToY(Engine::Handle<Engine::ScrollView> scrollView, float y);

  // The shared four-corner buffer of the rectangle helpers.
  static inline Engine::Vector2 corners[4];
};

}  // namespace Scripts::Orrindale
