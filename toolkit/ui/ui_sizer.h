#pragma once
// UISizer: fits the main panel into the device's safe area, extended down to
// the bottom of the screen and kept 20 pixels above its edge.
#include "engine/core/component.h"
#include "engine/core/scene_object.h"  // Handle fields read as object paths
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace Scripts::Orrindale {

class UISizer : public Engine::Component {
  VH_COMPONENT(UISizer, Engine::Component)

 public:
  Engine::Handle<Engine::SceneObject> Panel;
  Engine::Rect LastRect{};

  void Awake() override;
  void Update(float dt) override;
  // The safe-area step on its own (tests call it with a chosen screen).
  void ApplySafeArea();
};

}  // namespace Scripts::Orrindale
