#pragma once
// Canvas: the root of a UI tree. In overlay mode it covers the screen, world
// units are screen points, and it is scaled from the reference resolution
// (1080 x 1920 portrait) so a layout authored at that size fits any window.
// Canvases draw in sorting order (higher on top); a nested canvas with
// OverrideSorting draws its subtree in its own order.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/fields/enum_names.h"

namespace Engine {

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
VH_ENUM_NAMES(CanvasRenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)

class Canvas : public Component {
  VH_COMPONENT(Canvas, Component)

 public:
  // Only overlay is laid out specially; camera and world canvases use their own rect
  // (this game puts every screen on an overlay canvas).
  CanvasRenderMode RenderMode = CanvasRenderMode::ScreenSpaceOverlay;
  int SortingOrder = 0;
  bool OverrideSorting = false;
  Vector2 ReferenceResolution{1080, 1920};
  // 0: fit the width, 1: fit the height, between: a logarithmic blend.
  float MatchWidthOrHeight = 0.5f;
  VH_FIELDS(Canvas, RenderMode, SortingOrder, OverrideSorting, ReferenceResolution, MatchWidthOrHeight)

  // Screen pixels per reference unit.
  float ScaleFactor() const;
  // The root canvas lays out against the screen; nested canvases are ordinary rects.
  bool IsRootCanvas() const;
  Canvas* RootCanvas();
  // The order this canvas's subtree draws in.
  int EffectiveSortingOrder() const;

  // Every enabled canvas with a sorting of its own (root canvases and nested ones
  // with OverrideSorting), in draw order: ascending sorting order, then creation.
  static void SortedCanvases(std::vector<Canvas*>& out);
  // Runs the layout pass now (layout groups, then text) instead of waiting for
  // the frame's render step.
  static void ForceUpdateCanvases();

  void OnEnable() override;
  void OnDisable() override;

 private:
  uint64_t order_ = 0;
};

}  // namespace Engine
