// Layout math: anchors, pivot, size delta, offsets, rotation and scale, canvas scaling.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/screen.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace Engine;

// Checks the layout math against positions worked out by hand, mostly on a 1080 x 1920 screen
// where one canvas unit is one pixel. The first tests set anchors, pivot, offsets, rotation and
// scale on a rect and read back world corners, bounds or converted points. The later ones cover
// the canvas scale factor, the order of canvases and the layout groups. Layout groups are read
// only after a forced canvas update, which applies their placement without running a frame.
class RectMathTest : public UiTest::UiFixture {};

void ExpectNear(Vector2 a, Vector2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 0.01f) << what;
  EXPECT_NEAR(a.y, b.y, 0.01f) << what;
}

struct CornerCase {
  const char* Name;
  Vector2 AnchorMin, AnchorMax, Pivot, AnchoredPosition, SizeDelta;
  float Rotation;
  Vector2 Scale;
  // These are the rect's own corners, which turn with it, so BottomLeft need not be the lowest or
  // leftmost point. In the quarter turn the corner at (-100, -50) from the pivot moves to (50,
  // -100), which is (590, 860) from the centre (540, 960).
  Vector2 BottomLeft, TopRight;  // world, on a 1080 x 1920 canvas at scale 1
};

TEST_F(RectMathTest, WorldCornersFollowAnchorsPivotAndSize) {
  // The size is the anchor span plus SizeDelta: the inset case has 1080 - 40 = 1040 by 1920 - 80 =
  // 1840, centred, so it runs from (20, 40) to (1060, 1880). Scale then works about the pivot: 100
  // x 100 at (2, 0.5) covers 440 to 640 by 935 to 985.
  const CornerCase cases[] = {
      {"centred point anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 0, {1, 1}, {490, 935}, {590, 985}},
      {"offset from the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {20, -10}, {100, 50}, 0, {1, 1}, {510, 925}, {610, 975}},
      {"bottom-left pivot", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 0, {1, 1}, {10, 20}, {110, 70}},
      {"top-right anchor and pivot", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {200, 100}, 0, {1, 1}, {880, 1820}, {1080, 1920}},
      {"stretched with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -80}, 0, {1, 1}, {20, 40}, {1060, 1880}},
      {"stretched across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 140}, 0, {1, 1}, {0, 1780}, {1080, 1920}},
      {"scaled about the pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, 0, {2, 0.5f}, {440, 935}, {640, 985}},
      {"scaled about a corner pivot", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}, 0, {2, 2}, {0, 0}, {200, 200}},
      {"quarter turn", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, 90, {1, 1}, {590, 860}, {490, 1060}},
  };
  SceneObject* canvas = MakeCanvas();
  for (const auto& c : cases) {
    SceneObject* o = SceneObject::Create(c.Name, canvas);
    o->Rect.AnchorMin = c.AnchorMin;
    o->Rect.AnchorMax = c.AnchorMax;
    o->Rect.Pivot = c.Pivot;
    o->Rect.AnchoredPosition = c.AnchoredPosition;
    o->Rect.SizeDelta = c.SizeDelta;
    o->Rect.LocalEulerAngles.z = c.Rotation;
    o->Rect.LocalScale = {c.Scale.x, c.Scale.y, 1};
    Vector2 corners[4];
    RectMath::GetWorldCorners(*o, corners);
    // Corner 0 is the bottom-left and corner 2 the top-right, diagonally opposite, so the two fix
    // the rect.
    ExpectNear(corners[0], c.BottomLeft, c.Name);
    ExpectNear(corners[2], c.TopRight, c.Name);
  }
}

TEST_F(RectMathTest, OffsetsMoveOneEdgeAndKeepTheOther) {
  SceneObject* canvas = MakeCanvas();
  SceneObject* o = SceneObject::Create("Panel", canvas);
  o->Rect.Stretch();
  o->Rect.SetOffsetMin({30, 40});
  // The maximum offset is measured from the top-right anchor, so negative values move inwards:
  // 1080 - 10 = 1070 and 1920 - 140 = 1780. The edges set just before must stay at 30 and 40.
  o->Rect.SetOffsetMax({-10, -140});
  const Rect r = RectMath::WorldBounds(*o);
  EXPECT_NEAR(r.x, 30, 0.01f);
  EXPECT_NEAR(r.y, 40, 0.01f);
  EXPECT_NEAR(r.XMax(), 1070, 0.01f);
  EXPECT_NEAR(r.YMax(), 1780, 0.01f);
  EXPECT_NEAR(o->Rect.OffsetMin().x, 30, 0.01f);
  EXPECT_NEAR(o->Rect.OffsetMax().y, -140, 0.01f);
}

TEST_F(RectMathTest, LocalAndWorldPositionRoundTripThroughNestedTransforms) {
  SceneObject* canvas = MakeCanvas();
  SceneObject* parent = SceneObject::Create("Parent", canvas);
  parent->Rect.SizeDelta = {400, 400};
  // Rotation and scale on the parent make the round trips meaningful: a conversion that ignored
  // either one would miss.
  parent->Rect.LocalEulerAngles.z = 30;
  parent->Rect.LocalScale = {1.5f, 1.5f, 1};
  SceneObject* child = SceneObject::Create("Child", parent);
  child->Rect.AnchorMin = child->Rect.AnchorMax = {1, 1};
  RectMath::SetWorldPosition(*child, {700, 1200, 0});
  ExpectNear(RectMath::GetWorldPosition(*child).XY(), {700, 1200}, "world position");
  // Local position is measured from the parent's pivot, here its centre. The top-right anchor is
  // at (200, 200) from there, so the anchored position becomes (-50 - 200, 25 - 200) = (-250,
  // -175).
  RectMath::SetLocalPosition(*child, {-50, 25, 0});
  ExpectNear(RectMath::GetLocalPosition(*child).XY(), {-50, 25}, "local position");
  // With anchors at the parent's top-right, the anchored position is measured from there.
  ExpectNear(child->Rect.AnchoredPosition, {-250, -175}, "anchored position");
  // A point converted from the child to the parent and back lands where it started.
  const Vector2 p = RectMath::ConvertPoint(*child, *parent, {10, 5});
  ExpectNear(RectMath::ConvertPoint(*parent, *child, p), {10, 5}, "converted point");
  // The canvas and the child are at scale 1, so only the parent's 1.5 counts.
  EXPECT_NEAR(RectMath::LossyScale(*child).x, 1.5f, 1e-4f);
}

TEST_F(RectMathTest, OverlayCanvasScalesFromTheReferenceResolution) {
  struct Case {
    int W, H;
    // Match 0 follows the width ratio and 1 the height ratio: 1080 x 2400 gives 1 or 2400 / 1920 =
    // 1.25. Between them the blend is geometric, not linear: ratios 2 and 1 at 0.5 give the square
    // root of 2, not 1.5.
    float Match, Scale;
  } cases[] = {{1080, 1920, 0.5f, 1}, {540, 960, 0.5f, 0.5f}, {1080, 2400, 0, 1}, {1080, 2400, 1, 1.25f},
               {2160, 1920, 0.5f, std::sqrt(2.f)}};
  for (const auto& c : cases) {
    Screen::SetSize(c.W, c.H);
    SceneObject* canvas = MakeCanvas();
    auto* cv = canvas->GetComponent<Canvas>();
    cv->MatchWidthOrHeight = c.Match;
    EXPECT_NEAR(cv->ScaleFactor(), c.Scale, 1e-4f) << c.W << "x" << c.H;
    // The canvas always covers the screen exactly.
    const Rect bounds = RectMath::WorldBounds(*canvas);
    EXPECT_NEAR(bounds.width, c.W, 0.05f);
    EXPECT_NEAR(bounds.height, c.H, 0.05f);
    // A reference-sized element scales with it.
    SceneObject* box = SceneObject::Create("Box", canvas);
    box->Rect.SizeDelta = {100, 100};
    EXPECT_NEAR(RectMath::WorldBounds(*box).width, 100 * c.Scale, 0.05f);
    // Each case starts with a fresh canvas, with none left over from the previous screen size.
    Scene::DestroyImmediate(canvas);
  }
}

// A was made second but has the lowest order, so it comes first. B and C tie at 5, and B leads
// because it was created earlier.
TEST_F(RectMathTest, CanvasesSortBySortingOrderThenCreation) {
  MakeCanvas("B", 5);
  MakeCanvas("A", -1);
  MakeCanvas("C", 5);
  std::vector<Canvas*> sorted;
  Canvas::SortedCanvases(sorted);
  ASSERT_EQ(sorted.size(), 3u);
  EXPECT_EQ(sorted[0]->Name(), "A");
  EXPECT_EQ(sorted[1]->Name(), "B");
  EXPECT_EQ(sorted[2]->Name(), "C");
}

TEST_F(RectMathTest, LayoutGroupsPlaceChildrenInSiblingOrder) {
  SceneObject* canvas = MakeCanvas();
  SceneObject* column = SceneObject::Create("Column", canvas);
  column->Rect.SizeDelta = {300, 100};
  auto* v = column->AddComponent<VerticalLayoutGroup>();
  // The sides get 10 each, and the top and bottom 20 each.
  v->Padding = {10, 10, 20, 20};
  v->Spacing = 5;
  // The column takes its height from its children, so the 100 set above is replaced by 145.
  v->FitHeight = true;
  SceneObject* a = SceneObject::Create("A", column);
  a->Rect.SizeDelta = {100, 40};
  SceneObject* b = SceneObject::Create("B", column);
  b->Rect.SizeDelta = {100, 60};
  SceneObject* hidden = SceneObject::Create("Hidden", column);
  hidden->SetActive(false);
  b->SetSiblingIndex(0);  // B now comes first
  Canvas::ForceUpdateCanvases();
  // Height: 20 + 60 + 5 + 40 + 20; the inactive child takes no space.
  EXPECT_NEAR(RectMath::Size(*column).y, 145, 0.01f);
  const Rect col = RectMath::WorldBounds(*column);
  EXPECT_NEAR(RectMath::WorldBounds(*b).YMax(), col.YMax() - 20, 0.01f);
  EXPECT_NEAR(RectMath::WorldBounds(*a).YMax(), col.YMax() - 20 - 60 - 5, 0.01f);
  EXPECT_NEAR(RectMath::WorldBounds(*a).x, col.x + 10, 0.01f);

  // A second pass with nothing changed leaves the group alone.
  const uint64_t applied = v->ApplyCount();
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(v->ApplyCount(), applied);

  SceneObject* grid = SceneObject::Create("Grid", canvas);
  // Three cells need 3 * 100 + 2 * 10 = 320 and a fourth would need 430, so rows break after
  // three. The height of 10 is replaced by two rows and a gap: 50 + 10 + 50 = 110.
  grid->Rect.SizeDelta = {350, 10};
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->CellSize = {100, 50};
  g->Spacing = {10, 10};
  g->FitHeight = true;
  for (int i = 0; i < 5; ++i) SceneObject::Create("Cell" + std::to_string(i), grid);
  Canvas::ForceUpdateCanvases();
  // Three columns fit in 350: cells 0..2 on the first row, 3..4 on the second.
  const Rect gr = RectMath::WorldBounds(*grid);
  EXPECT_NEAR(RectMath::Size(*grid).y, 110, 0.01f);
  // The third cell starts after two cells and two gaps: 2 * (100 + 10) = 220.
  EXPECT_NEAR(RectMath::WorldBounds(*grid->Child(2)).x, gr.x + 220, 0.01f);
  EXPECT_NEAR(RectMath::WorldBounds(*grid->Child(3)).x, gr.x, 0.01f);
  // The second row's top is one cell height and one gap down: 50 + 10 = 60.
  EXPECT_NEAR(RectMath::WorldBounds(*grid->Child(3)).YMax(), gr.YMax() - 60, 0.01f);
}

}  // namespace
