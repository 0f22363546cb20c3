/*
 * Positions the children of layout groups in rows, columns or grids, and can resize the group to
 * fit them. LayoutSystem::Run walks down from the root canvases and calls Apply on the groups it
 * finds, deepest first. Apply compares a hash of the layout's inputs with the stored one and calls
 * Arrange only when they differ, so an unchanged layout costs a hash and no placement. Arranging
 * measures the children, fits the group if asked, then places them from the top left.
 */
#include "engine/ui/layout_group.h"

#include "engine/core/component_cast.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_system.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/text_label.h"

namespace Engine {
namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}
// Hashing the exact bit pattern lets even the smallest change count, and a NaN still matches
// itself.
uint64_t Bits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

bool InLayout(const SceneObject& child) {
  if (!child.ActiveSelf()) return false;
  const auto* e = child.GetComponent<LayoutElement>();
  // A disabled LayoutElement has no say, even with IgnoreLayout set.
  return !(e && e->Enabled() && e->IgnoreLayout);
}

// The size a child asks for along each axis.
Vector2 PreferredOf(SceneObject& child, bool controlW, bool controlH) {
  Vector2 size = RectMath::Size(child);
  const auto* e = child.GetComponent<LayoutElement>();
  if (e && e->Enabled()) {
    // A negative preference means unset and keeps the current size. An enabled element also ends
    // the search here, so a label's own height is then not used.
    if (e->PreferredWidth >= 0) size.x = e->PreferredWidth;
    if (e->PreferredHeight >= 0) size.y = e->PreferredHeight;
    return size;
  }
  if (controlH) {
    if (auto* label = child.GetComponent<TextLabel>()) size.y = label->PreferredSize().y;
  }
  (void)controlW;
  return size;
}

// Puts a child's rect at (x, y) from the parent's top-left (y down) with the given size.
void Place(SceneObject& child, float x, float y, float w, float h) {
  RectTransform& r = child.Rect;
  r.AnchorMin = {0, 1};
  r.AnchorMax = {0, 1};
  r.SizeDelta = {w, h};
  // The anchor is the parent's top left and the position is that of the pivot. With a centred
  // pivot, a 100x40 child at (10, 20) gets (10 + 50, -20 - 20) = (60, -40).
  r.AnchoredPosition = {x + r.Pivot.x * w, -y - (1 - r.Pivot.y) * h};
}

float AlignX(LayoutAlignment a) { return static_cast<int>(a) % 3 * 0.5f; }
float AlignY(LayoutAlignment a) { return static_cast<int>(a) / 3 * 0.5f; }  // 0 top, 1 bottom

}  // namespace

// Arrange runs again only when this value changes, so a new setting that affects placement has to
// be mixed in here or in SettingsHash. Child positions are included so that a child moved by other
// code is put back.
uint64_t LayoutGroup::ComputeSignature(const SceneObject& self) const {
  uint64_t h = Mix(SettingsHash(), static_cast<uint64_t>(ChildAlignment));
  h = Mix(h, Bits(Padding.Left));
  h = Mix(h, Bits(Padding.Right));
  h = Mix(h, Bits(Padding.Top));
  h = Mix(h, Bits(Padding.Bottom));
  h = Mix(h, (FitWidth ? 1 : 0) | (FitHeight ? 2 : 0));
  const Vector2 own = RectMath::Size(self);
  h = Mix(h, Bits(own.x));
  h = Mix(h, Bits(own.y));
  for (const auto& child : self.Children()) {
    h = Mix(h, InLayout(*child) ? 1 : 2);
    const Vector2 s = RectMath::Size(*child);
    h = Mix(h, Bits(s.x));
    h = Mix(h, Bits(s.y));
    h = Mix(h, Bits(child->Rect.AnchoredPosition.x));
    h = Mix(h, Bits(child->Rect.AnchoredPosition.y));
    if (const auto* e = child->GetComponent<LayoutElement>()) {
      h = Mix(h, Bits(e->PreferredWidth));
      h = Mix(h, Bits(e->PreferredHeight));
      h = Mix(h, e->IgnoreLayout);
    }
    // The address makes added, removed or reordered children show up, and it also means the hash
    // has no use beyond the running process.
    h = Mix(h, reinterpret_cast<uintptr_t>(child.get()));
  }
  return h;
}

void LayoutGroup::Apply() {
  SceneObject* self = GetSceneObject();
  if (!self) return;
  const uint64_t before = ComputeSignature(*self);
  // The applied_ test forces the first arrangement even if signature_ happens to match already.
  if (before == signature_ && applied_ > 0) return;
  Arrange(*self);
  ++applied_;
  // Hashed again because Arrange changes sizes and positions that are part of the hash; storing
  // the earlier value would make the next Apply react to this one's own work.
  signature_ = ComputeSignature(*self);
}

uint64_t HorizontalOrVerticalLayoutGroup::SettingsHash() const {
  uint64_t h = Bits(Spacing);
  // Each switch has its own bit, so no two combinations give the same number.
  h = Mix(h, (ChildControlWidth ? 1 : 0) | (ChildControlHeight ? 2 : 0) | (ChildForceExpandWidth ? 4 : 0) |
                 (ChildForceExpandHeight ? 8 : 0) | (ReverseArrangement ? 16 : 0));
  return h;
}

// Main is the axis the children follow and cross is the other one. The first pass totals their
// sizes, the second places them.
void HorizontalOrVerticalLayoutGroup::ArrangeAlong(SceneObject& self, bool vertical) {
  // Sizes first (no allocation: two passes over the children).
  const bool controlMain = vertical ? ChildControlHeight : ChildControlWidth;
  const bool controlCross = vertical ? ChildControlWidth : ChildControlHeight;
  const bool expandMain = vertical ? ChildForceExpandHeight : ChildForceExpandWidth;
  const bool expandCross = vertical ? ChildForceExpandWidth : ChildForceExpandHeight;
  int count = 0;
  float mainTotal = 0, crossMax = 0;
  for (const auto& child : self.Children()) {
    if (!InLayout(*child)) continue;
    const Vector2 p = PreferredOf(*child, ChildControlWidth, ChildControlHeight);
    mainTotal += vertical ? p.y : p.x;
    crossMax = std::max(crossMax, vertical ? p.x : p.y);
    ++count;
  }
  const float spacingTotal = count > 1 ? Spacing * static_cast<float>(count - 1) : 0;
  const float padMain = vertical ? Padding.Top + Padding.Bottom : Padding.Left + Padding.Right;
  const float padCross = vertical ? Padding.Left + Padding.Right : Padding.Top + Padding.Bottom;
  const float contentMain = mainTotal + spacingTotal + padMain;
  const float contentCross = crossMax + padCross;
  // Fitting has to come before the size is read back below, since the free space is measured in
  // the fitted rect.
  if (FitWidth) RectMath::SetWidth(self, vertical ? contentCross : contentMain);
  if (FitHeight) RectMath::SetHeight(self, vertical ? contentMain : contentCross);

  const Vector2 own = RectMath::Size(self);
  const float innerMain = (vertical ? own.y : own.x) - padMain;
  const float innerCross = (vertical ? own.x : own.y) - padCross;
  // Content larger than the rect gives zero, not a negative value, so children overflow instead of
  // shrinking.
  const float extra = std::max(0.f, innerMain - (mainTotal + spacingTotal));
  // Three children of 50 with spacing 10 take 170; in an inner length of 200 the spare 30 adds 10
  // to each. Nothing is then left to align.
  const float perChildExtra = expandMain && controlMain && count > 0 ? extra / static_cast<float>(count) : 0;
  const float used = mainTotal + spacingTotal + perChildExtra * static_cast<float>(count);
  const float mainAlign = vertical ? AlignY(ChildAlignment) : AlignX(ChildAlignment);
  const float crossAlign = vertical ? AlignX(ChildAlignment) : AlignY(ChildAlignment);
  float pos = (vertical ? Padding.Top : Padding.Left) + std::max(0.f, innerMain - used) * mainAlign;

  const int n = self.ChildCount();
  for (int k = 0; k < n; ++k) {
    // Reversing changes only the order of the children; padding and alignment still apply from the
    // same side.
    SceneObject& child = *self.Child(ReverseArrangement ? n - 1 - k : k);
    if (!InLayout(child)) continue;
    const Vector2 p = PreferredOf(child, ChildControlWidth, ChildControlHeight);
    float mainSize = vertical ? p.y : p.x;
    float crossSize = vertical ? p.x : p.y;
    if (controlMain) mainSize += perChildExtra;
    if (controlCross && expandCross) crossSize = innerCross;
    // A child larger than the inner space makes this difference negative, so a centred one sticks
    // out equally on both sides.
    const float crossPos = (vertical ? Padding.Left : Padding.Top) + (innerCross - crossSize) * crossAlign;
    if (vertical)
      Place(child, crossPos, pos, crossSize, mainSize);
    else
      Place(child, pos, crossPos, mainSize, crossSize);
    pos += mainSize + Spacing;
  }
}

uint64_t GridLayoutGroup::SettingsHash() const {
  uint64_t h = Bits(CellSize.x);
  h = Mix(h, Bits(CellSize.y));
  h = Mix(h, Bits(Spacing.x));
  h = Mix(h, Bits(Spacing.y));
  h = Mix(h, static_cast<uint64_t>(Constraint));
  return Mix(h, static_cast<uint64_t>(ConstraintCount));
}

void GridLayoutGroup::Arrange(SceneObject& self) {
  int count = 0;
  for (const auto& child : self.Children())
    if (InLayout(*child)) ++count;
  const Vector2 own = RectMath::Size(self);
  int columns = 1;
  if (Constraint == GridConstraint::FixedColumnCount) {
    columns = std::max(1, ConstraintCount);
  } else if (Constraint == GridConstraint::FixedRowCount) {
    const int rows = std::max(1, ConstraintCount);
    // Rounds up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
    columns = std::max(1, (count + rows - 1) / rows);
  } else {
    const float inner = own.x - Padding.Left - Padding.Right;
    // N cells have only N - 1 gaps, so one spacing is added before dividing: with an inner width
    // of 320, cells of 100 and spacing 10, 330 / 110 gives 3. The 0.001 keeps a rounding error
    // from losing a column that just fits.
    columns = std::max(1, static_cast<int>(std::floor((inner + Spacing.x + 0.001f) / (CellSize.x + Spacing.x))));
  }
  const int rows = count > 0 ? (count + columns - 1) / columns : 0;
  // Only occupied columns count towards the width, so 2 children in a 5-column grid are aligned as
  // a block of 2.
  const int usedColumns = std::min(columns, std::max(count, 1));
  const float contentW = Padding.Left + Padding.Right + usedColumns * CellSize.x + std::max(0, usedColumns - 1) * Spacing.x;
  const float contentH = Padding.Top + Padding.Bottom + rows * CellSize.y + std::max(0, rows - 1) * Spacing.y;
  if (FitWidth) RectMath::SetWidth(self, contentW);
  if (FitHeight) RectMath::SetHeight(self, contentH);
  const Vector2 size = RectMath::Size(self);
  const float offX = std::max(0.f, size.x - contentW) * AlignX(ChildAlignment);
  const float offY = std::max(0.f, size.y - contentH) * AlignY(ChildAlignment);
  int i = 0;
  for (const auto& child : self.Children()) {
    if (!InLayout(*child)) continue;
    // Fills row by row: with 3 columns, index 4 lands in column 1 of row 1. Skipped children do
    // not advance i, so they leave no hole.
    const int col = i % columns, row = i / columns;
    Place(*child, offX + Padding.Left + col * (CellSize.x + Spacing.x), offY + Padding.Top + row * (CellSize.y + Spacing.y),
          CellSize.x, CellSize.y);
    ++i;
  }
}

namespace {
void RunGroups(SceneObject& o) {
  if (!o.ActiveInHierarchy()) return;
  // Children go first so that a nested group has fitted itself before its parent measures it. If
  // the parent then resizes that group, its changed signature makes it arrange again on the next
  // Run.
  for (const auto& child : o.Children()) RunGroups(*child);
  for (const auto& c : o.Components())
    if (auto* g = ComponentCast<LayoutGroup>(c.get()); g && g->Enabled()) g->Apply();
}
}  // namespace

void LayoutSystem::Run() {
  // Kept between calls so its storage can be reused, which also means Run must not be entered
  // twice at once.
  static std::vector<Canvas*> canvases;
  Canvas::SortedCanvases(canvases);
  // Only root canvases start a walk; canvases nested below them are reached by the recursion, and
  // starting there too would visit their objects twice.
  for (Canvas* c : canvases)
    if (c->IsRootCanvas() && c->GetSceneObject()) RunGroups(*c->GetSceneObject());
}

}  // namespace Engine
