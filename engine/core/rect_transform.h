#pragma once
// The layout data every scene object carries. The layout math (world corners,
// rects, point conversion) lives with the UI layer.
#include "engine/core/math.h"
#include "engine/fields/fields.h"
#include "engine/fields/math_codecs.h"

namespace Engine {

struct RectTransform {
  Vector2 AnchorMin{0.5f, 0.5f};
  Vector2 AnchorMax{0.5f, 0.5f};
  Vector2 Pivot{0.5f, 0.5f};
  Vector2 AnchoredPosition{0, 0};
  Vector2 SizeDelta{100, 100};
  float LocalZ = 0;
  Vector3 LocalEulerAngles{0, 0, 0};  // degrees; 2D rotation is z
  Vector3 LocalScale{1, 1, 1};

  VH_FIELDS(RectTransform, AnchorMin, AnchorMax, Pivot, AnchoredPosition, SizeDelta, LocalZ, LocalEulerAngles, LocalScale)

  // offsetMin / offsetMax: the lower-left and upper-right corners relative to the anchors.
  Vector2 OffsetMin() const { return AnchoredPosition - Vector2::Scale(SizeDelta, Pivot); }
  Vector2 OffsetMax() const { return AnchoredPosition + Vector2::Scale(SizeDelta, Vector2{1 - Pivot.x, 1 - Pivot.y}); }
  void SetOffsetMin(Vector2 v) {
    Vector2 offset = v - OffsetMin();
    SizeDelta -= offset;
    AnchoredPosition += Vector2::Scale(offset, Vector2{1 - Pivot.x, 1 - Pivot.y});
  }
  void SetOffsetMax(Vector2 v) {
    Vector2 offset = v - OffsetMax();
    SizeDelta += offset;
    AnchoredPosition += Vector2::Scale(offset, Pivot);
  }
  // Stretch to fill the parent.
  void Stretch() {
    AnchorMin = {0, 0};
    AnchorMax = {1, 1};
    AnchoredPosition = {0, 0};
    SizeDelta = {0, 0};
  }
};

}  // namespace Engine
