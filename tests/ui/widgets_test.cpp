// Scroll views, text entry, image geometry and input state.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_frame.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace Engine;

class WidgetsTest : public UiTest::UiFixture {
 protected:
  // A 400 x 400 view at the screen centre with 1000-high content at its top.
  ScrollView* MakeList() {
    SceneObject* canvas = MakeCanvas();
    SceneObject* view = SceneObject::Create("List", canvas);
    view->Rect.SizeDelta = {400, 400};
    view->AddComponent<Image>();
    view->AddComponent<Mask>();
    auto* sv = view->AddComponent<ScrollView>();
    SceneObject* content = SceneObject::Create("Content", view);
    // Anchored across the view's full width at its top edge, with the pivot on the content's own
    // top, so AnchoredPosition.y is 0 at the top and grows as the list scrolls. The anchors span
    // the width, so a SizeDelta.x of 0 gives 400; the height is 1000, which leaves 1000 - 400 =
    // 600 to scroll.
    content->Rect.AnchorMin = {0, 1};
    content->Rect.AnchorMax = {1, 1};
    content->Rect.Pivot = {0.5f, 1};
    content->Rect.SizeDelta = {0, 1000};
    sv->Content = content;
    return sv;
  }
};

TEST_F(WidgetsTest, DraggingScrollsAndReleasingKeepsMovingThenStops) {
  ScrollView* sv = MakeList();
  SceneObject* content = sv->Content.Get();
  EXPECT_NEAR(sv->VerticalNormalizedPosition(), 1, 1e-4f);  // at the top
  Pointer->PressPointer({540, 900});
  Frames(1);
  // Five moves of 40 end at y 1100, and the content follows one to one to 200, still inside the
  // 600 it can scroll. A frame runs after each move, so the view sees a steady motion and not one
  // jump.
  for (int i = 1; i <= 5; ++i) {
    Pointer->MovePointer({540, 900.f + 40 * i});
    Frames(1);
  }
  EXPECT_NEAR(content->Rect.AnchoredPosition.y, 200, 1e-3f);
  EXPECT_TRUE(sv->IsDragging());
  Pointer->ReleasePointer({540, 1100});
  Frames(1);
  const float released = content->Rect.AnchoredPosition.y;
  EXPECT_GT(sv->Velocity.y, 0);
  Frames(3);
  EXPECT_GT(content->Rect.AnchoredPosition.y, released);  // inertia carries it on
  Frames(100);
  // Compared exactly: the velocity has to reach zero, not just become small.
  EXPECT_EQ(sv->Velocity.y, 0);
  EXPECT_LE(content->Rect.AnchoredPosition.y, 600 + 0.5f);  // never past the end once settled
}

TEST_F(WidgetsTest, ElasticPullsBackAfterDraggingPastTheTop) {
  ScrollView* sv = MakeList();
  SceneObject* content = sv->Content.Get();
  Pointer->PressPointer({540, 900});
  Frames(1);
  Pointer->MovePointer({540, 700});  // pulls the content down past its top
  Frames(1);
  const float stretched = content->Rect.AnchoredPosition.y;
  EXPECT_LT(stretched, 0);
  EXPECT_GT(stretched, -200);  // rubber band: less than the pointer moved
  Pointer->ReleasePointer({540, 700});
  // With the pointer up, the content has 30 frames to return to within 0.5 of its top position.
  Frames(30);
  EXPECT_NEAR(content->Rect.AnchoredPosition.y, 0, 0.5f);
}

TEST_F(WidgetsTest, NormalizedPositionReadsAndSetsTheScroll) {
  ScrollView* sv = MakeList();
  // 0 is the bottom and 1 the top, so y = (1 - value) * 600: 0 gives 600 and 0.5 gives 300.
  sv->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(sv->Content->Rect.AnchoredPosition.y, 600, 1e-3f);
  sv->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(sv->Content->Rect.AnchoredPosition.y, 300, 1e-3f);
  EXPECT_NEAR(sv->VerticalNormalizedPosition(), 0.5f, 1e-4f);
}

TEST_F(WidgetsTest, ATapOnAListEntryIsNoTapWhenItBecomesADrag) {
  ScrollView* sv = MakeList();
  SceneObject* entry = SceneObject::Create("Entry", sv->Content.Get());
  entry->Rect.AnchorMin = entry->Rect.AnchorMax = {0.5f, 1};
  entry->Rect.AnchoredPosition = {0, -100};
  entry->Rect.SizeDelta = {300, 100};
  entry->AddComponent<Image>();
  auto* button = entry->AddComponent<Button>();
  int clicks = 0;
  button->OnClick.AddListener([&] { ++clicks; });
  const Vector2 at = RectMath::WorldBounds(*entry).Center();
  Tap(at);
  EXPECT_EQ(clicks, 1);
  Pointer->PressPointer(at);
  Frames(1);
  // A move of 60 turns the press into a scroll. The content moves along with the pointer, so the
  // entry stays under it, and the missing click comes from the drag rather than from leaving the
  // button.
  Pointer->MovePointer({at.x, at.y + 60});
  Frames(1);
  Pointer->ReleasePointer({at.x, at.y + 60});
  Frames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_GT(sv->Content->Rect.AnchoredPosition.y, 0);
}

TEST_F(WidgetsTest, InputFieldTakesTypedTextUpToItsLimit) {
  SceneObject* canvas = MakeCanvas();
  SceneObject* o = SceneObject::Create("Name", canvas);
  o->Rect.SizeDelta = {500, 80};
  o->AddComponent<Image>();
  auto* field = o->AddComponent<InputField>();
  SceneObject* textObject = SceneObject::Create("Text", o);
  textObject->Rect.Stretch();
  field->TextComponent = textObject->AddComponent<TextLabel>();
  field->CharacterLimit = 5;
  std::string ended;
  field->OnEndEdit.AddListener([&](const std::string& s) { ended = s; });
  Tap({540, 960});
  // Typing needs the focus, so the steps below would mean nothing without it.
  ASSERT_TRUE(field->IsFocused());
  Pointer->TypeText("Ann<b>");
  Frames(1);
  EXPECT_EQ(field->Text, "Ann<b");  // five characters, and markup stays literal
  EXPECT_FALSE(field->TextComponent->RichText);
  // Backspace leaves "Ann<" with the caret at 4, and Left moves it to 3, between n and <. The
  // frames in between make the edits apply in this order.
  Pointer->PressKey(Key::Backspace);
  Frames(1);
  Pointer->ReleaseKey(Key::Backspace);
  Pointer->PressKey(Key::Left);
  Frames(1);
  Pointer->ReleaseKey(Key::Left);
  Pointer->TypeText("\xC3\xA9");  // é, one character of two bytes
  Frames(1);
  EXPECT_EQ(field->Text, "Ann\xC3\xA9<");
  // Counted in characters: inserting é at 3 gives 4, where a byte count would give 5. The text is
  // now five characters in six bytes, so the limit counts characters too.
  EXPECT_EQ(field->CaretPosition(), 4);
  EXPECT_TRUE(field->CaretVisible());
  // Return ends the edit, which drops the focus and hands the final text to the listener.
  Pointer->PressKey(Key::Return);
  Frames(1);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ended, "Ann\xC3\xA9<");
  EXPECT_EQ(field->TextComponent->GetText(), "Ann\xC3\xA9<");
}

TEST_F(WidgetsTest, KeysAndPointerReportThisFrameOnly) {
  Pointer->PressKey(Key::F5);
  Pointer->PressPointer({10, 20});
  Frames(1);
  EXPECT_TRUE(Input::GetKeyDown(Key::F5));
  EXPECT_TRUE(Input::GetKey(Key::F5));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::MousePosition(), (Vector2{10, 20}));
  // A second frame with no new input clears the down flags while the held state stays.
  Frames(1);
  EXPECT_FALSE(Input::GetKeyDown(Key::F5));
  EXPECT_TRUE(Input::GetKey(Key::F5));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  Pointer->ReleaseKey(Key::F5);
  Pointer->ReleasePointer({10, 20});
  Frames(1);
  EXPECT_TRUE(Input::GetKeyUp(Key::F5));
  EXPECT_FALSE(Input::GetKey(Key::F5));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(WidgetsTest, ImageGeometryForFillsSlicesAndAspect) {
  SceneObject* canvas = MakeCanvas();
  auto sprite = Sprite::FromTexture("panel", Texture::Solid("panel", 64, 32, Color::White()), {8, 8, 8, 8});
  // Vertices are unindexed triangles, so a quad takes 6. The borders cut a sliced image into 3 x 3
  // quads, 54 vertices in all. A straight fill scales the 200 x 100 rectangle: 0.3 of the width is
  // 60, half the height is 50. A quarter turn from the top covers one 100 x 50 quadrant in two
  // triangles; the full turn starts and ends at the middle of the top edge and passes four
  // corners, which makes five triangles, or 15 vertices.
  struct Case {
    const char* Name;
    ImageType Type;
    FillMethod Method;
    float Fill;
    bool Aspect;
    size_t Vertices;
    float Width, Height;  // bounds of what is drawn
  } cases[] = {
      {"simple", ImageType::Simple, FillMethod::Horizontal, 1, false, 6, 200, 100},
      {"sliced", ImageType::Sliced, FillMethod::Horizontal, 1, false, 54, 200, 100},
      {"horizontal 30%", ImageType::Filled, FillMethod::Horizontal, 0.3f, false, 6, 60, 100},
      {"vertical 50%", ImageType::Filled, FillMethod::Vertical, 0.5f, false, 6, 200, 50},
      {"radial 25% from the top", ImageType::Filled, FillMethod::Radial360, 0.25f, false, 6, 100, 50},
      {"radial full", ImageType::Filled, FillMethod::Radial360, 1, false, 15, 200, 100},
      {"preserve aspect", ImageType::Simple, FillMethod::Horizontal, 1, true, 6, 200, 100},
  };
  for (const auto& c : cases) {
    SceneObject* o = SceneObject::Create(c.Name, canvas);
    // The sprite is 64 x 32, or 2:1, so in a square of 200 the kept aspect draws 200 x 100.
    o->Rect.SizeDelta = {200, c.Aspect ? 200.f : 100.f};
    auto* img = o->AddComponent<Image>();
    img->SourceSprite = sprite;
    img->Type = c.Type;
    img->Method = c.Method;
    img->Origin = c.Method == FillMethod::Radial360 ? FillOrigin::Origin2 : FillOrigin::Origin0;
    img->FillAmount = c.Fill;
    img->PreserveAspect = c.Aspect;
    UiMesh mesh;
    MeshWriter w;
    w.Mesh = &mesh;
    w.LocalRect = RectMath::LocalRect(*o);
    img->Populate(w);
    EXPECT_EQ(mesh.Vertices.size(), c.Vertices) << c.Name;
    // The bounds start inverted, so the first vertex replaces all four.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const auto& v : mesh.Vertices) {
      x0 = std::min(x0, v.Pos.x);
      x1 = std::max(x1, v.Pos.x);
      y0 = std::min(y0, v.Pos.y);
      y1 = std::max(y1, v.Pos.y);
    }
    EXPECT_NEAR(x1 - x0, c.Width, 0.01f) << c.Name;
    EXPECT_NEAR(y1 - y0, c.Height, 0.01f) << c.Name;
  }
}

}  // namespace
