#pragma once
// The UI's camera: overlay canvases are drawn in screen points, so this
// camera maps world points to the screen one to one (z is kept as depth).
#include "engine/core/math.h"
#include "engine/ui/screen.h"

namespace Engine {

class Camera {
 public:
  Vector3 WorldToScreenPoint(Vector3 world) const { return world; }
  Vector3 ScreenToWorldPoint(Vector3 screen) const { return screen; }
  Rect PixelRect() const { return {0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}; }
  static Camera& Main() {
    static Camera main;
    return main;
  }
};

}  // namespace Engine
