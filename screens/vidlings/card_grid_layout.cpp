/*
 * Places the active children of a container in centred rows of equal cells, with some children
 * taking a full row. Arrange walks the children once in order, carrying the current column and the
 * distance from the top, and derives the container's own height from that distance at the end.
 */
#include "screens/vidlings/card_grid_layout.h"

#include <algorithm>
#include <bit>

#include "engine/core/scene_object.h"
#include "engine/ui/rect_math.h"

namespace Scripts::UI {

namespace {

bool InLayout(const Engine::SceneObject& child) {
  if (!child.ActiveSelf()) return false;
  const auto* e = child.GetComponent<Engine::LayoutElement>();
  return !(e && e->Enabled() && e->IgnoreLayout);
}

// The height of a whole-row child, or below 0 for a card.
float RowHeight(const Engine::SceneObject& child) {
  const auto* e = child.GetComponent<Engine::LayoutElement>();
  return e && e->Enabled() ? e->PreferredHeight : -1;
}

// The child's pivot at the centre of the box (x, y from the top-left, y down), its size kept.
void PlaceCentred(Engine::SceneObject& child, float x, float y, float w, float h) {
  Engine::RectTransform& r = child.Rect;
  // The size is read before the anchors change, because a rect's size depends on them; the pivot
  // terms below then centre the rect whatever its pivot.
  const Engine::Vector2 size = Engine::RectMath::Size(child);
  r.AnchorMin = {0, 1};
  r.AnchorMax = {0, 1};
  r.SizeDelta = size;
  r.AnchoredPosition = {x + w / 2 + (r.Pivot.x - 0.5f) * size.x, -y - h / 2 - (0.5f - r.Pivot.y) * size.y};
}

}  // namespace

void CardGridLayout::Arrange(Engine::SceneObject& self) {
  const int columns = std::max(1, Columns);
  const Engine::Vector2 own = Engine::RectMath::Size(self);
  const float rowWidth = columns * CellSize.x + (columns - 1) * Spacing.x;
  // Spare width is split evenly: two 420 columns with 40 between need 880, so a 1000-wide
  // container without padding starts at 60.
  const float left = Padding.Left + std::max(0.f, own.x - Padding.Left - Padding.Right - rowWidth) / 2;
  float y = Padding.Top;
  int column = 0;
  for (const auto& child : self.Children()) {
    if (!InLayout(*child)) continue;
    const float fullRow = RowHeight(*child);
    if (fullRow >= 0) {
      // A part-filled card row is closed first, or the full row would overlap it.
      if (column > 0) y += CellSize.y + Spacing.y;
      column = 0;
      Engine::RectTransform& r = child->Rect;
      r.AnchorMin = {0, 1};
      r.AnchorMax = {1, 1};
      r.Pivot = {0.5f, 1};
      r.SizeDelta = {-(Padding.Left + Padding.Right), fullRow};
      r.AnchoredPosition = {(Padding.Left - Padding.Right) / 2, -y};
      y += fullRow + Spacing.y;
      continue;
    }
    PlaceCentred(*child, left + column * (CellSize.x + Spacing.x), y, CellSize.x, CellSize.y);
    if (++column == columns) {
      column = 0;
      y += CellSize.y + Spacing.y;
    }
  }
  if (column > 0) y += CellSize.y + Spacing.y;
  // Takes off the spacing added after the last row.
  const float height = std::max(0.f, y - Spacing.y) + Padding.Bottom;
  if (FitHeight) Engine::RectMath::SetHeight(self, height);
}

uint64_t CardGridLayout::SettingsHash() const {
  uint64_t h = static_cast<uint64_t>(Columns);
  // Hashing the bits lets fractional changes count too.
  for (float f : {CellSize.x, CellSize.y, Spacing.x, Spacing.y}) h = h * 1000003u ^ std::bit_cast<uint32_t>(f);
  return h;
}

}  // namespace Scripts::UI
