// Widget binding, safe-area sizing, visibility, scrolling and text helpers.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/routine.h"
#include "engine/ui/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/screen.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_label.h"
#include "toolkit/ui/canvas_extensions.h"
#include "toolkit/ui/scene_object_extensions.h"
#include "toolkit/ui/text_label_extensions.h"
#include "toolkit/ui/ui_ref.h"
#include "toolkit/ui/ui_sizer.h"
#include "toolkit/ui/value_extensions.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace Engine;
using namespace Scripts::Orrindale;

// The tests build small scenes by hand, call one toolkit helper and read the result back from the
// objects, their rects or the captured log. Helpers that work over time, such as routines, typed
// text and deferred destruction, move on just when Frames runs the engine, so the number of frames
// before a check is part of the test. Scrolling tests use a fixture of their own, which builds a
// masked view with content to scroll. The visibility tests place boxes around the screen's edges
// and count their corners.
class ToolkitHelpers : public UiTest::UiFixture {};

// Its one field has the name of the very object passed to Init, for the case where the root itself
// is the match.
struct Self {
  Handle<Image> IconImage;
  VH_UI_REFS(Self, UI_REF(IconImage))
};

// The fields cover the ways a reference can be bound: by the field's own name, by a name given as
// the second argument (Icon looks for "IconImage"), to a SceneObject instead of a component, to an
// object lacking the component, and with false as third argument, which keeps a failed lookup out
// of the log.
struct Panel {
  Handle<TextLabel> Title;
  Handle<Image> Icon;
  Handle<SceneObject> Badge;
  Handle<Image> Missing;
  Handle<Image> Optional;
  VH_UI_REFS(Panel, UI_REF(Title); UI_REF(Icon, "IconImage"); UI_REF(Badge); UI_REF(Missing); UI_REF(Optional, "", false))
};

TEST_F(ToolkitHelpers, UiRefBindsByNameDepthFirst) {
  SceneObject* root = SceneObject::Create("Root");
  SceneObject* a = SceneObject::Create("A", root);
  SceneObject* deepTitle = SceneObject::Create("Title", a);  // a's subtree comes before B
  deepTitle->AddComponent<TextLabel>();
  SceneObject* b = SceneObject::Create("B", root);
  SceneObject::Create("Title", b)->AddComponent<TextLabel>();
  SceneObject::Create("IconImage", b)->AddComponent<Image>();
  SceneObject::Create("Badge", b);
  SceneObject::Create("Missing", b);  // there, but without an image
  TestSupport::LogCapture log;
  Panel p = UiRef::Init<Panel>(root);
  // Both A and B hold a Title. A was created first and its whole subtree is searched before B, so
  // the deeper one wins.
  EXPECT_EQ(p.Title.Get(), deepTitle->GetComponent<TextLabel>());
  EXPECT_TRUE(p.Icon);
  EXPECT_EQ(p.Badge->Name(), "Badge");
  // An object with the right name but no Image leaves the handle empty, and the log says that the
  // component, not the child, was not found.
  EXPECT_FALSE(p.Missing);
  EXPECT_TRUE(log.Contains("Failed to find component Image in obj Missing in children of Root"));
  EXPECT_EQ(log.Count("Optional"), 0u);
  Panel q;
  UiRef::Init(q, b);
  // Searching from B, the object Missing does exist, so the message about a missing child must not
  // appear.
  EXPECT_TRUE(log.Contains("Failed to find child Missing under obj B") == false);
  // A field named like the parent binds the parent's own component.
  SceneObject* icon = b->FindChild("IconImage");
  Self s = UiRef::Init<Self>(icon);
  EXPECT_EQ(s.IconImage.Get(), icon->GetComponent<Image>());
  EXPECT_EQ(SceneObjectExtensions::GetChild(icon, "IconImage"), nullptr);  // never the object itself
  // The path is built from the top object down, with the object itself last.
  EXPECT_EQ(SceneObjectExtensions::GetHierarchyPath(icon), "Root/B/IconImage");
}

TEST_F(ToolkitHelpers, UISizerFitsThePanelToTheSafeArea) {
  Screen::SetSize(1000, 2000);
  SceneObject* canvas = MakeCanvas();
  SceneObject* panel = SceneObject::Create("Main", canvas);
  TestSupport::LogCapture log;
  auto* sizer = panel->AddComponent<UISizer>();
  EXPECT_TRUE(log.Contains("Canvas scale factor:"));
  struct Case {
    Rect Safe;
    // Expected top edge in pixels of the 2000-high screen. The safe areas that end at 34 + 700 =
    // 734 give 784, and the one that ends at 1900 gives 1900.
    float Top;
  } cases[] = {{{0, 34, 1000, 700}, 784}, {{0, 0, 1000, 1900}, 1900}, {{50, 34, 900, 700}, 784}};
  for (const auto& c : cases) {
    Screen::SetSafeArea(c.Safe);
    Frames(1);
    // Anchors are fractions of the parent, so multiplying by the screen size turns them back into
    // pixels. The bottom edge comes out at 20 whether the safe area starts at 34 or at 0.
    EXPECT_NEAR(panel->Rect.AnchorMin.y * 2000, 20, 1e-3f);
    EXPECT_NEAR(panel->Rect.AnchorMax.y * 2000, c.Top, 1e-3f);
    // Sideways the panel follows the safe area exactly: the last case gives 50 and 950.
    EXPECT_NEAR(panel->Rect.AnchorMin.x * 1000, c.Safe.x, 1e-3f);
    EXPECT_NEAR(panel->Rect.AnchorMax.x * 1000, c.Safe.x + c.Safe.width, 1e-3f);
  }
  // Written only on a change: a hand-set anchor survives an unchanged safe area.
  panel->Rect.AnchorMax.y = 0.5f;
  Frames(1);
  EXPECT_FLOAT_EQ(panel->Rect.AnchorMax.y, 0.5f);
  (void)sizer;
}

class ScrollFixture : public UiTest::UiFixture {
 protected:
  // The content hangs from the view's top edge, as wide as the view, with its pivot at its own
  // top. AnchoredPosition.y is therefore the distance scrolled: 0 shows the top, and larger values
  // move the content up.
  void Build(float contentHeight) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* view = SceneObject::Create("View", canvas);
    view->Rect.SizeDelta = {400, 600};
    view->AddComponent<Image>();
    view->AddComponent<Mask>();
    Scroll = view->AddComponent<ScrollView>();
    Content = SceneObject::Create("Content", view);
    Content->Rect.AnchorMin = {0, 1};
    Content->Rect.AnchorMax = {1, 1};
    Content->Rect.Pivot = {0.5f, 1};
    Content->Rect.SizeDelta = {0, contentHeight};
    Scroll->Content = Content;
    Scroll->MovementType = ScrollMovement::Unrestricted;
  }
  // Places a 100 x 100 item whose top edge lies topOffset below the content's top. The sign is
  // flipped because y points up.
  SceneObject* Item(float topOffset) {
    SceneObject* item = SceneObject::Create("Item", Content);
    item->Rect.AnchorMin = item->Rect.AnchorMax = {0.5f, 1};
    item->Rect.Pivot = {0.5f, 1};
    item->Rect.AnchoredPosition = {0, -topOffset};
    item->Rect.SizeDelta = {100, 100};
    return item;
  }
  // Build overwrites both pointers, so they refer to the view built last.
  ScrollView* Scroll = nullptr;
  SceneObject* Content = nullptr;
};

// Adds nothing to Component. It is there because routines are started on a component, and it sits
// on an object of its own, outside the view.
class Runner : public Component {};

TEST_F(ScrollFixture, IsElementVisibleAgainstTheViewport) {
  Build(2000);
  struct Case {
    float Top;
    Vector2 Buffer;
    // 0 means at least partly in view, -1 below it and 1 above it. In a view 600 high, an item at
    // 550 still shows its upper half, while one at 600 starts right at the edge and is out. The
    // buffer shrinks the view: with 100 taken off, an item at 560 is out as well.
    int Expected;
  } cases[] = {{0, {0, 0}, 0}, {550, {0, 0}, 0}, {600, {0, 0}, -1}, {700, {0, 0}, -1}, {560, {0, 100}, -1}};
  for (const auto& c : cases) {
    SceneObject* item = Item(c.Top);
    EXPECT_EQ(CanvasExtensions::IsElementVisible(*Scroll, *item, c.Buffer), c.Expected) << c.Top;
  }
  Content->Rect.AnchoredPosition.y = 1000;  // scrolled down: the first items are above the view
  EXPECT_EQ(CanvasExtensions::IsElementVisible(*Scroll, *Content->Child(0), {0, 0}), 1);
}

TEST_F(ScrollFixture, ScrollToPutsTheTargetAThirdDownAndShortContentAtZero) {
  Build(2000);
  SceneObject* target = Item(1000);
  auto* runner = SceneObject::Create("Runner")->AddComponent<Runner>();
  // The routine gets handles instead of pointers, which also lets the last case below pass an
  // empty one.
  runner->StartRoutine(CanvasExtensions::ScrollTo(Handle<ScrollView>(Scroll), Handle<SceneObject>(target)));
  Frames(8);
  // a = 1000 from the content's top; minus a third of the 600 view.
  EXPECT_NEAR(Content->Rect.AnchoredPosition.y, 800, 0.01f);

  // This destroys the view with its content and target. The runner survives because it is not a
  // child of the view, and Build then replaces the stale pointers.
  Scene::DestroyImmediate(Scroll->GetSceneObject());
  Build(300);
  SceneObject* near = Item(100);
  // Starting away from 0 makes the check below prove that the routine moved the content. The
  // target at 100 minus 200 would be negative, and content of 300 has nothing to scroll in a view
  // of 600.
  Content->Rect.AnchoredPosition.y = 50;
  runner->StartRoutine(CanvasExtensions::ScrollTo(Handle<ScrollView>(Scroll), Handle<SceneObject>(near)));
  Frames(8);
  EXPECT_NEAR(Content->Rect.AnchoredPosition.y, 0, 0.01f);

  TestSupport::LogCapture log;
  runner->StartRoutine(CanvasExtensions::ScrollTo(Handle<ScrollView>(Scroll), Handle<SceneObject>()));
  // No frame runs in between, so the routine must reach its null check inside StartRoutine itself.
  EXPECT_TRUE(log.Contains("tf was null in scrollto"));
}

TEST_F(ScrollFixture, ScrollToTrueCentresTheTargetButNeverUncoversTheView) {
  Build(2000);
  SceneObject* middle = Item(1000);
  auto* runner = SceneObject::Create("Runner")->AddComponent<Runner>();
  runner->StartRoutine(CanvasExtensions::ScrollToTrue(Handle<ScrollView>(Scroll), Handle<SceneObject>(middle)));
  Frames(8);
  EXPECT_NEAR(RectMath::WorldBounds(*middle).Center().y, 960, 0.05f);
  // This item spans 1900 to 2000. Centring it would need a scroll of 1950 - 300 = 1650, beyond the
  // limit of 2000 - 600 = 1400.
  SceneObject* last = Item(1900);
  runner->StartRoutine(CanvasExtensions::ScrollToTrue(Handle<ScrollView>(Scroll), Handle<SceneObject>(last)));
  Frames(8);
  // The content's bottom stops at the view's bottom.
  EXPECT_NEAR(RectMath::WorldBounds(*Content).y, RectMath::WorldBounds(*Scroll->GetSceneObject()).y, 0.05f);
  UiExtensions::ScrollToTop(Scroll);
  EXPECT_NEAR(Content->Rect.AnchoredPosition.y, 0, 0.01f);
  UiExtensions::ScrollToBottom(Scroll);
  // 1400 is the content's height of 2000 less the view's 600.
  EXPECT_NEAR(Content->Rect.AnchoredPosition.y, 1400, 0.01f);
}

TEST_F(ToolkitHelpers, ReplaceAlwaysWorksFromTheFirstTextSeen) {
  auto* label = SceneObject::Create("Label", MakeCanvas())->AddComponent<TextLabel>();
  label->SetText("Hello {name}, {name}!");
  TextLabelExtensions::Replace(label, {{"{name}", "Ann"}});
  EXPECT_EQ(label->GetText(), "Hello Ann, Ann!");
  label->SetText("something else");
  // The text set one line above is ignored: the template remembered from the first call is used
  // again. The pairs apply in order, each to the result of the one before, so {name} becomes Bob
  // and Bob becomes Bo.
  TextLabelExtensions::Replace(label, std::vector<ReplaceData>{{"{name}", "Bob"}, {"Bob", "Bo"}});
  EXPECT_EQ(label->GetText(), "Hello Bo, Bo!");
  TextLabelExtensions::Replace(label, {{"", "x"}});  // an empty target changes nothing
  EXPECT_EQ(label->GetText(), "Hello {name}, {name}!");
}

TEST_F(ToolkitHelpers, FillTextTypesTheTextInAndReportsTheEnd) {
  auto* label = SceneObject::Create("Label", MakeCanvas())->AddComponent<TextLabel>();
  int done = 0;
  // The 15 characters include the tags: 3 + 2 + 4 + 6. At 0.6 s for the whole text, one character
  // takes 0.04 s.
  TextLabelExtensions::FillText(label, "<b>Hi</b> there", [&] { ++done; });  // 15 characters: 0.6 s
  // The text is hidden at once, before a frame runs, so it cannot flash up whole.
  EXPECT_EQ(label->MaxVisibleCharacters, 0);
  Frames(3);
  EXPECT_GT(label->MaxVisibleCharacters, 0);
  EXPECT_LT(label->MaxVisibleCharacters, 15);
  Frames(4);
  EXPECT_EQ(label->MaxVisibleCharacters, 15);
  EXPECT_EQ(done, 1);
  // An empty text has nothing to type but must still report its end, or a caller waiting for it
  // would hang.
  TextLabelExtensions::FillText(label, "", [&] { ++done; });
  Frames(1);
  EXPECT_EQ(done, 2);
}

TEST_F(ToolkitHelpers, DestroyChildrenAndValueHelpers) {
  SceneObject* parent = SceneObject::Create("Parent");
  for (const char* n : {"keep", "a", "b"}) SceneObject::Create(n, parent);
  // The predicate names the children to spare, not the ones to destroy.
  SceneObjectExtensions::DestroyAllChildren(parent, [](SceneObject* o) { return o->Name() == "keep"; });
  EXPECT_EQ(parent->ChildCount(), 3);  // at the end of the frame
  Frames(1);
  ASSERT_EQ(parent->ChildCount(), 1);
  EXPECT_EQ(parent->Child(0)->Name(), "keep");
  // The immediate variant takes effect within the call, so no frame is needed before the count is
  // read.
  SceneObjectExtensions::DestroyImmediateAllChildren(parent);
  EXPECT_EQ(parent->ChildCount(), 0);

  // The bounds for x are given as 3 and 0, larger first, and those for y as 0 and 2. So 5 comes
  // down to 3 and -5 comes up to 0.
  EXPECT_EQ(VectorExtensions::Clamp(Vector2{5, -5}, {3, 0}, {0, 2}), (Vector2{3, 0}));
  EXPECT_TRUE(ColorExtensions::IsRoughlyEqual({0.5f, 0.5f, 0.5f, 1}, {0.52f, 0.49f, 0.5f, 0.99f}, 0.03f));
  // The colour channels match and alpha differs by 0.1, so this fails on alpha alone. Above, the
  // largest difference is 0.02, within the 0.03 allowed.
  EXPECT_FALSE(ColorExtensions::IsRoughlyEqual({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.9f}, 0.03f));
}

}  // namespace

namespace {

using namespace Engine;
using namespace Scripts::Orrindale;

class CornerVisibility : public UiTest::UiFixture {};

TEST_F(CornerVisibility, CountsCornersInsideTheScreen) {
  struct Case {
    Vector2 Position;  // anchored at the bottom-left, pivot bottom-left, 100 x 100
    // At (-50, 10) the two left corners fall outside and 2 remain. At (980, 1820) just the
    // lower-left corner counts.
    int Corners;
  } cases[] = {{{10, 10}, 4}, {{-50, 10}, 2}, {{-50, -50}, 1}, {{-200, 10}, 0}, {{980, 1820}, 1}};
  SceneObject* canvas = MakeCanvas();
  for (const auto& c : cases) {
    SceneObject* o = SceneObject::Create("Box", canvas);
    o->Rect.AnchorMin = o->Rect.AnchorMax = o->Rect.Pivot = {0, 0};
    o->Rect.AnchoredPosition = c.Position;
    EXPECT_EQ(CanvasExtensions::CountCornersVisibleFrom(*o, Camera::Main()), c.Corners) << c.Position.x << "," << c.Position.y;
    // Both answers follow from the count: fully visible means 4 corners, visible means at least 1.
    EXPECT_EQ(CanvasExtensions::IsFullyVisibleFrom(*o, Camera::Main()), c.Corners == 4);
    EXPECT_EQ(CanvasExtensions::IsVisibleFrom(*o, Camera::Main()), c.Corners > 0);
  }
}

}  // namespace
