#pragma once
// Layout groups place their active children in sibling order: in a column,
// in a row, or in a grid. They run in the layout pass (before drawing, or on
// Canvas::ForceUpdateCanvases) from the deepest group up, so a group that
// fits its content is sized before its parent places it.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/fields/enum_names.h"
#include "engine/fields/math_codecs.h"

namespace Engine {

class SceneObject;

struct LayoutPadding {
  float Left = 0, Right = 0, Top = 0, Bottom = 0;
  VH_FIELDS(LayoutPadding, Left, Right, Top, Bottom)
};

enum class LayoutAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
VH_ENUM_NAMES(LayoutAlignment, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight)

// Overrides a child's size in a layout group, or takes it out of the layout.
class LayoutElement : public Component {
  VH_COMPONENT(LayoutElement, Component)

 public:
  bool IgnoreLayout = false;
  float PreferredWidth = -1;  // -1: the child's own width
  float PreferredHeight = -1;
  VH_FIELDS(LayoutElement, IgnoreLayout, PreferredWidth, PreferredHeight)
};

class LayoutGroup : public Component {
  VH_COMPONENT(LayoutGroup, Component)

 public:
  LayoutPadding Padding;
  LayoutAlignment ChildAlignment = LayoutAlignment::UpperLeft;
  // Resize this rect to its content along an axis (scroll-view content).
  bool FitWidth = false;
  bool FitHeight = false;
  VH_FIELDS(LayoutGroup, Padding, ChildAlignment, FitWidth, FitHeight)

  // Places the children now.
  void Apply();
  // Every change of a child or a setting shows in this, so an unchanged group is skipped.
  uint64_t LastSignature() const { return signature_; }
  uint64_t ApplyCount() const { return applied_; }

 protected:
  virtual void Arrange(SceneObject& /*self*/) {}
  virtual uint64_t SettingsHash() const { return 0; }

 private:
  uint64_t ComputeSignature(const SceneObject& self) const;
  uint64_t signature_ = 0;
  uint64_t applied_ = 0;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  VH_COMPONENT(HorizontalOrVerticalLayoutGroup, LayoutGroup)

 public:
  float Spacing = 0;
  bool ChildControlWidth = false;
  bool ChildControlHeight = false;
  bool ChildForceExpandWidth = false;
  bool ChildForceExpandHeight = false;
  bool ReverseArrangement = false;
  VH_FIELDS(HorizontalOrVerticalLayoutGroup, Spacing, ChildControlWidth, ChildControlHeight, ChildForceExpandWidth,
            ChildForceExpandHeight, ReverseArrangement)

 protected:
  void ArrangeAlong(SceneObject& self, bool vertical);
  uint64_t SettingsHash() const override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  VH_COMPONENT(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)

 protected:
  void Arrange(SceneObject& self) override { ArrangeAlong(self, true); }
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  VH_COMPONENT(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)

 protected:
  void Arrange(SceneObject& self) override { ArrangeAlong(self, false); }
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
VH_ENUM_NAMES(GridConstraint, Flexible, FixedColumnCount, FixedRowCount)

// Cells fill rows left to right, top to bottom.
class GridLayoutGroup : public LayoutGroup {
  VH_COMPONENT(GridLayoutGroup, LayoutGroup)

 public:
  Vector2 CellSize{100, 100};
  Vector2 Spacing{0, 0};
  GridConstraint Constraint = GridConstraint::Flexible;
  int ConstraintCount = 2;
  VH_FIELDS(GridLayoutGroup, CellSize, Spacing, Constraint, ConstraintCount)

 protected:
  void Arrange(SceneObject& self) override;
  uint64_t SettingsHash() const override;
};

}  // namespace Engine
