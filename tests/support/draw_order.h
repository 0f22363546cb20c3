#pragma once
// What a frame draws, in draw order, for layout tests: every enabled graphic
// of an active object that the frame would draw (its combined canvas-group
// alpha above zero; a label with some text), with its world bounds cut to its masks. Tests ask
// whether a widget is drawn, and what is drawn over it.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace TestSupport {

struct DrawnGraphic {
  Engine::SceneObject* Object = nullptr;
  Engine::Rect Bounds;  // world, clipped by the masks above it
  float Alpha = 0;      // the graphic's colour alpha times its groups'
};

// The frame's graphics in draw order (layout is run first).
std::vector<DrawnGraphic> DrawnGraphics();

// The graphics drawn after every graphic of `target` (and its children) that
// overlap `target`'s clipped world bounds by more than `slack` units on both
// axes, `target`'s own subtree left out; empty when nothing lies over it.
// Graphics below `minAlpha` (invisible touch areas) do not count.
std::vector<DrawnGraphic> DrawnOver(const Engine::SceneObject& target, float slack = 1, float minAlpha = 0.05f);

// The clipped world bounds `target`'s own graphics are drawn in, or an empty
// rect when none is drawn.
Engine::Rect DrawnBounds(const Engine::SceneObject& target);

// "name (path)" lines of `graphics`, for failure messages.
std::string Describe(const std::vector<DrawnGraphic>& graphics);

}  // namespace TestSupport
