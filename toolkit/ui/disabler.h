#pragma once
// Disabler: greys a button and its images out for the tutorial.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"  // Handle fields read as object paths
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace Scripts::Orrindale {

class Disabler : public Engine::Component {
  VH_COMPONENT(Disabler, Engine::Component)

 public:
  Engine::Handle<Engine::Button> Button;
  std::vector<Engine::Handle<Engine::Image>> Images;
  VH_FIELDS(Disabler, Button, Images)

  // The button stops being interactable; every image takes the grey-scale material.
  void Disable();
};

}  // namespace Scripts::Orrindale
