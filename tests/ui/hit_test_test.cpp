// Taps: the topmost element that accepts them, through canvas groups, masks and canvas order.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/ui_frame.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace Engine;

// Builds small trees of image boxes on a 1080 x 1920 screen and checks which one a tap reaches,
// then what a button does with that tap. The first tests ask the raycast directly for the name of
// the hit object, while the button tests send pointer events and run frames. Boxes are placed from
// the canvas centre, so a box at zero lies under the tap point (540, 960).
class HitTest : public UiTest::UiFixture {};

// The image is what makes the box a raycast target. No anchors are set, so the position is an
// offset from the parent's centre.
SceneObject* Box(const std::string& name, SceneObject* parent, Vector2 pos, Vector2 size) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->Rect.AnchoredPosition = pos;
  o->Rect.SizeDelta = size;
  o->AddComponent<Image>();
  return o;
}

std::string HitName(Vector2 p) {
  HitTarget hit = UiFrame::Raycast(p);
  return hit.Object ? hit.Object->Name() : "";
}

// An element takes the tap only if the groups above it block raycasts, and a group that ignores
// its parents ends that chain. In the last case Outer lets taps through, but Inner blocks and
// ignores Outer, so Top is still hit.
TEST_F(HitTest, TopmostAcceptingElementThroughNestedGroups) {
  struct Case {
    const char* Name;
    // groups on Outer and Inner: blocks raycasts, ignore parent groups
    bool OuterBlocks, InnerBlocks, InnerIgnoresParents;
    bool TopIsTarget;
    const char* Expected;
  } cases[] = {
      {"nothing in the way", true, true, false, true, "Top"},
      {"top is not a raycast target", true, true, false, false, "Middle"},
      {"inner group lets taps through", true, false, false, true, "Back"},
      {"outer group lets taps through", false, true, false, true, "Back"},
      {"inner ignores the outer group", false, true, true, true, "Top"},
  };
  for (const auto& c : cases) {
    SceneObject* canvas = MakeCanvas(c.Name);
    Box("Back", canvas, {0, 0}, {400, 400});
    SceneObject* outer = Box("Outer", canvas, {0, 0}, {10, 10});  // a small frame, away from the tap
    // Outer comes after Back, so as a target it would take the tap itself in the case where only
    // the inner group lets taps through.
    outer->GetComponent<Image>()->RaycastTarget = false;
    auto* og = outer->AddComponent<CanvasGroup>();
    og->BlocksRaycasts = c.OuterBlocks;
    SceneObject* inner = SceneObject::Create("Inner", outer);
    auto* ig = inner->AddComponent<CanvasGroup>();
    ig->BlocksRaycasts = c.InnerBlocks;
    ig->IgnoreParentGroups = c.InnerIgnoresParents;
    Box("Middle", inner, {0, 0}, {200, 200});
    Box("Top", inner, {0, 0}, {100, 100})->GetComponent<Image>()->RaycastTarget = c.TopIsTarget;
    EXPECT_EQ(HitName({540, 960}), c.Expected) << c.Name;
    // x = 690 is past Middle's right edge at 640 but inside Back, which ends at 740, so the group
    // settings make no difference here.
    EXPECT_EQ(HitName({540 + 150, 960}), "Back") << c.Name;
    EXPECT_EQ(HitName({10, 10}), "") << c.Name;
    // Removed at once, or this case's boxes would still be there to take the next case's taps.
    Scene::DestroyImmediate(canvas);
  }
}

TEST_F(HitTest, HigherSortingOrderWinsAndMasksClipTaps) {
  SceneObject* low = MakeCanvas("Low", 0);
  SceneObject* high = MakeCanvas("High", 3);
  Box("Under", high, {0, 0}, {300, 300});
  Box("Over", low, {0, 0}, {300, 300});  // made later but on the lower canvas
  EXPECT_EQ(HitName({540, 960}), "Under");

  SceneObject* masked = MakeCanvas("Masked", 10);
  SceneObject* window = Box("Window", masked, {0, 500}, {100, 100});
  window->AddComponent<Mask>();
  Box("Wide", window, {0, 0}, {600, 50});
  EXPECT_EQ(HitName({540, 1460}), "Wide");
  // x = 740 lies inside Wide (240 to 840) but outside Window (490 to 590). The boxes on the other
  // canvases end at y = 1110, so nothing else can take this tap.
  EXPECT_EQ(HitName({540 + 200, 1460}), "");  // outside the mask: not hit
}

TEST_F(HitTest, ButtonsClickOnlyWhenInteractableAndNotDragged) {
  SceneObject* canvas = MakeCanvas();
  SceneObject* o = Box("Button", canvas, {0, 0}, {200, 100});
  auto* button = o->AddComponent<Button>();
  int clicks = 0;
  const auto id = button->OnClick.AddListener([&] { ++clicks; });
  Tap({540, 960});
  EXPECT_EQ(clicks, 1);

  // Press, then release elsewhere: no click.
  Pointer->PressPointer({540, 960});
  Frames(1);
  // The button covers 440 to 640 by 910 to 1010, so this release is well outside it.
  Pointer->ReleasePointer({100, 100});
  Frames(1);
  EXPECT_EQ(clicks, 1);

  button->Interactable = false;
  Tap({540, 960});
  EXPECT_EQ(clicks, 1);
  button->Interactable = true;

  // A group above that is not interactable disables the button too.
  auto* group = canvas->AddComponent<CanvasGroup>();
  group->Interactable = false;
  Tap({540, 960});
  EXPECT_EQ(clicks, 1);
  group->Interactable = true;

  button->OnClick.RemoveListener(id);
  Tap({540, 960});
  EXPECT_EQ(clicks, 1);
  // Adding 10 instead of 1 tells the new listener from the removed one: 1 + 10 gives 11 only if
  // the old one stays silent.
  button->OnClick.AddListener([&] { clicks += 10; });
  button->Press();
  EXPECT_EQ(clicks, 11);
  button->OnClick.RemoveAllListeners();
  Tap({540, 960});
  EXPECT_EQ(clicks, 11);
}

TEST_F(HitTest, ButtonTintsWhilePressedAndWhenDisabled) {
  SceneObject* canvas = MakeCanvas();
  SceneObject* o = Box("Button", canvas, {0, 0}, {200, 100});
  auto* button = o->AddComponent<Button>();
  auto* image = o->GetComponent<Image>();
  Pointer->PressPointer({540, 960});
  Frames(1);
  // One frame must be enough to reach the pressed tint exactly.
  EXPECT_EQ(image->StateTint, button->Colors.PressedColor);
  EXPECT_EQ(image->Colour, Color::White());  // the widget's own colour is left alone
  Pointer->ReleasePointer({540, 960});
  Frames(1);
  EXPECT_EQ(image->StateTint, button->Colors.NormalColor);
  button->Interactable = false;
  Frames(1);
  EXPECT_EQ(image->StateTint, button->Colors.DisabledColor);
}

}  // namespace
