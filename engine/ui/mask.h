#pragma once
// Mask: clips its children to its rect (axis-aligned world bounds) for drawing
// and for taps. Its own graphic draws unless ShowMaskGraphic is off.
#include "engine/core/component.h"

namespace Engine {

class Mask : public Component {
  VH_COMPONENT(Mask, Component)

 public:
  bool ShowMaskGraphic = true;
  VH_FIELDS(Mask, ShowMaskGraphic)
};

}  // namespace Engine
