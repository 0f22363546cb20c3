#pragma once
// Walks every enabled canvas in draw order (canvas sorting order, then sibling
// order) and either builds the frame's mesh or finds what a tap hits. Nothing
// is kept between frames except the buffers' capacity.
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/affine.h"
#include "engine/ui/ui_mesh.h"

namespace Engine {

class SceneObject;
class Graphic;

struct HitTarget {
  Graphic* Target = nullptr;
  SceneObject* Object = nullptr;
  bool Interactable = true;  // canvas groups above allow interaction
};

class UiFrame {
 public:
  // Layout pass, then the mesh of every visible graphic.
  static void BuildMesh(UiMesh& mesh);
  // The topmost raycast-target graphic under a screen point, honouring canvas
  // groups (taps pass through groups that do not block them) and masks.
  static HitTarget Raycast(Vector2 screenPoint);
};

}  // namespace Engine
