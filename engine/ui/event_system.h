#pragma once
// Pointer events: each frame the event system replays the frame's pointer
// events, finds the topmost raycast-target graphic under the pointer and sends
// the event to the nearest object up from it that handles that kind. A press
// and release on the same handler is a click; moving the pressed pointer past
// the drag threshold starts a drag on the nearest drag handler.
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace Engine {

class SceneObject;

struct PointerEventData {
  Vector2 Position;
  Vector2 PressPosition;
  Vector2 Delta;
  int Button = 0;
  float ScrollDelta = 0;
  bool Dragging = false;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};

class EventSystem {
 public:
  // Screen pixels the pointer moves before a press becomes a drag.
  static inline float DragThreshold = 10;

  // Replays Input's pointer events of this frame (call after Input::Update).
  static void Process();
  // The object last pressed (text fields take focus this way); empty after a
  // press on nothing.
  static SceneObject* Selected();
  static void SetSelected(SceneObject* object);
  // True while the pointer is over a raycast-target graphic.
  static bool IsPointerOverUi();
  static void Reset();

  // Registers Input::Update and Process as the FramePhase::Input system.
  static void InstallSystem();
};

}  // namespace Engine
