#pragma once
// ScrollView: drags its content inside a viewport, with inertia after a
// flick and an elastic pull back when the content is dragged past its ends.
#include "engine/core/component.h"
#include "engine/core/scene_object.h"  // Handle fields read as object paths
#include "engine/core/handle.h"
#include "engine/fields/enum_names.h"
#include "engine/fields/math_codecs.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_event.h"

namespace Engine {

class SceneObject;

enum class ScrollMovement { Unrestricted, Elastic, Clamped };
VH_ENUM_NAMES(ScrollMovement, Unrestricted, Elastic, Clamped)

class ScrollView : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IScrollHandler {
  VH_COMPONENT(ScrollView, Component)

 public:
  Handle<SceneObject> Content;
  Handle<SceneObject> Viewport;  // empty: this object
  bool Horizontal = false;
  bool Vertical = true;
  ScrollMovement MovementType = ScrollMovement::Elastic;
  float Elasticity = 0.1f;
  bool Inertia = true;
  float DecelerationRate = 0.135f;
  float ScrollSensitivity = 30;
  VH_FIELDS(ScrollView, Content, Viewport, Horizontal, Vertical, MovementType, Elasticity, Inertia, DecelerationRate,
            ScrollSensitivity)

  Vector2 Velocity;
  UiEvent<Vector2> OnValueChanged;

  SceneObject* ViewportObject() const;
  // 0..1 per axis: (0, 0) bottom-left of the content in view, (0, 1) top-left.
  Vector2 NormalizedPosition();
  void SetNormalizedPosition(Vector2 p);
  float VerticalNormalizedPosition() { return NormalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y);
  float HorizontalNormalizedPosition() { return NormalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x);
  void StopMovement() { Velocity = {}; }
  bool IsDragging() const { return dragging_; }

  void Awake() override;
  void Update(float dt) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

  struct Bounds {
    Vector2 Min, Max;
    Vector2 Size() const { return Max - Min; }
  };
  // Content and view bounds in the viewport's space.
  bool ComputeBounds(Bounds& view, Bounds& content);

 private:
  Vector2 CalculateOffset(Vector2 delta);
  void SetContentAnchoredPosition(Vector2 p);
  bool PointerInViewport(Vector2 screen, Vector2& local);

  bool dragging_ = false;
  Vector2 pointerStart_;
  Vector2 contentStart_;
  Vector2 prevPosition_;
  bool hasPrev_ = false;
};

}  // namespace Engine
