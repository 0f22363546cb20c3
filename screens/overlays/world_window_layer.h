#pragma once
// WorldWindowLayer: sits on a world template's canvas and gives the world its
// window layer (blocker, window manager and the data-sync error window) as the
// world wakes, before the world initializes its windows. Built in code like
// the other system overlays, so every world has the same layer.
#include "engine/core/component.h"
#include "engine/fields/fields.h"

namespace Scripts::UI {

class WorldWindowLayer : public Engine::Component {
  VH_COMPONENT(WorldWindowLayer, Engine::Component)

 public:
  VH_FIELDS(WorldWindowLayer)

  static constexpr const char* LayerName = "Windows";

  void Awake() override;
};

}  // namespace Scripts::UI
