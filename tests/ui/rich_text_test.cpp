// Rich-text layout with the fixed stand-in metrics (glyph 0.5 em, space 0.3 em, ascent 0.8, descent 0.2).
#include <gtest/gtest.h>

#include "engine/text/rich_text.h"
#include "engine/ui/font.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace Engine;
using namespace Engine::Text;

class RichTextTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    FontMetrics::Install(nullptr);
    SpriteLibrary::Clear();
    auto atlas = std::make_shared<SpriteAtlas>("TextIcons");
    // A 2:1 sprite: at size 10 it is 10 high and 20 wide.
    atlas->Add(Sprite::FromTexture("coin", Texture::Solid("coin", 40, 20, Color::White())));
    SpriteLibrary::RegisterAtlas(atlas);
  }
  void TearDown() override {
    SpriteLibrary::Clear();
    UiFixture::TearDown();
  }
  TextLayout Lay(const std::string& text, float width = 1000, bool wrap = true) {
    TextSettings s;
    s.Size = 10;
    s.Box = {0, 0, width, 100};
    s.Wrap = wrap;
    TextLayout out;
    Layout(text, s, out);
    return out;
  }
};

TEST_F(RichTextTest, VisibleLengthCountsCharactersNotTags) {
  struct Case {
    const char* Text;
    int Length;
  } cases[] = {
      {"Hello", 5},
      {"<b>Hi</b>", 2},
      {"<size=40>A</size>B", 2},
      {"<size=150%>A", 1},
      {"<color=#FF0000>red</color>", 3},
      {"<color=#FF000080>x", 1},
      {"<color=yellow>ok", 2},
      {"a<sprite name=coin>b", 3},
      {"a<sprite name=\"coin\">b", 3},
      {"line\nbreak", 10},
      {"a<br>b", 3},
      {"<unknown>x", 10},        // not a tag: shown as written
      {"<color=#XYZ>x", 13},     // a bad colour is no tag either
      {"1 < 2 > 0", 9},
      {"<b>unclosed", 8},
      {"caf\xC3\xA9", 4},         // UTF-8 counts characters, not bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VisibleLength(c.Text), c.Length) << c.Text;
    EXPECT_EQ(Lay(c.Text).CharacterCount, c.Length) << c.Text;
  }
}

TEST_F(RichTextTest, WrapsAtSpacesAndBreaksLongWords) {
  struct Case {
    const char* Text;
    float Width;
    int Lines;
    float FirstLineWidth;
  } cases[] = {
      {"aaaa bbbb", 1000, 1, 43},   // 4*5 + 3 + 4*5
      {"aaaa bbbb", 30, 2, 20},     // the space ends the first line
      {"aaaa bbbb cc", 45, 2, 43},  // "aaaa bbbb" fits exactly
      {"aaaaaaaaaa", 30, 2, 30},    // no space: broken after 6 characters
      {"aa\nbb", 1000, 2, 10},
      {"aa<br>bb<br>", 1000, 3, 10},
  };
  for (const auto& c : cases) {
    const TextLayout t = Lay(c.Text, c.Width);
    EXPECT_EQ(static_cast<int>(t.Lines.size()), c.Lines) << c.Text;
    EXPECT_NEAR(t.Lines[0].Width, c.FirstLineWidth, 0.01f) << c.Text;
  }
  // Without wrapping everything stays on one line.
  EXPECT_EQ(Lay("aaaa bbbb cccc", 20, false).Lines.size(), 1u);
}

TEST_F(RichTextTest, TagsChangeSizeColourAndBoldUntilClosedOrTheEnd) {
  const TextLayout t = Lay("a<size=20>b</size>c<size=50%>d <b>e</b> <color=#00FF00>f<color=red>g</color>h");
  ASSERT_EQ(t.Glyphs.size(), 10u);
  EXPECT_FLOAT_EQ(t.Glyphs[0].Size, 10);
  EXPECT_FLOAT_EQ(t.Glyphs[1].Size, 20);
  EXPECT_FLOAT_EQ(t.Glyphs[2].Size, 10);
  EXPECT_FLOAT_EQ(t.Glyphs[3].Size, 5);  // 50% of the label's size, never closed
  EXPECT_TRUE(t.Glyphs[5].Bold);
  EXPECT_FALSE(t.Glyphs[7].Bold);
  EXPECT_EQ(t.Glyphs[7].Colour, (Color{0, 1, 0, 1}));
  EXPECT_EQ(t.Glyphs[8].Colour, (Color{1, 0, 0, 1}));
  EXPECT_EQ(t.Glyphs[9].Colour, (Color{0, 1, 0, 1}));  // back to the outer, still open colour
  EXPECT_TRUE(t.Glyphs[9].ColourTagged);
  EXPECT_FALSE(t.Glyphs[0].ColourTagged);
  // The big glyph sets the line's height.
  EXPECT_NEAR(t.Lines[0].Ascent, 16, 0.01f);
}

TEST_F(RichTextTest, InlineSpritesSitOnTheBaselineAndAdvanceTheLine) {
  const TextLayout t = Lay("ab<sprite name=coin>c");
  ASSERT_EQ(t.Glyphs.size(), 4u);
  const LaidGlyph& s = t.Glyphs[2];
  ASSERT_NE(s.InlineSprite, nullptr);
  EXPECT_EQ(s.InlineSprite->Name, "coin");
  EXPECT_NEAR(s.X, 10, 0.01f);
  EXPECT_NEAR(s.SpriteHeight, 10, 0.01f);  // ascent + descent
  EXPECT_NEAR(s.SpriteWidth, 20, 0.01f);   // keeps the sprite's 2:1 shape
  EXPECT_NEAR(t.Glyphs[3].X, 30, 0.01f);
  EXPECT_EQ(t.Glyphs[3].Index, 3);
  // An unknown sprite draws nothing and is reported, so the label can try again later.
  const TextLayout missing = Lay("a<sprite name=nope>b");
  EXPECT_TRUE(missing.HasMissingSprite);
  EXPECT_EQ(missing.Glyphs.size(), 2u);
}

TEST_F(RichTextTest, AlignmentPlacesLinesInTheBox) {
  struct Case {
    HAlign H;
    VAlign V;
    float X, Baseline;
  } cases[] = {
      {HAlign::Left, VAlign::Top, 0, 92},        // box top 100, ascent 8
      {HAlign::Center, VAlign::Top, 40, 92},     // (100 - 20) / 2
      {HAlign::Right, VAlign::Top, 80, 92},
      {HAlign::Left, VAlign::Middle, 0, 47},     // 100 - (100 - 10) / 2 - 8
      {HAlign::Left, VAlign::Bottom, 0, 2},      // descent 2 above the bottom
  };
  for (const auto& c : cases) {
    TextSettings s;
    s.Size = 10;
    s.Box = {0, 0, 100, 100};
    s.Horizontal = c.H;
    s.Vertical = c.V;
    TextLayout t;
    Layout("abcd", s, t);
    EXPECT_NEAR(t.Glyphs[0].X, c.X, 0.01f);
    EXPECT_NEAR(t.Glyphs[0].Baseline, c.Baseline, 0.01f);
  }
}

TEST_F(RichTextTest, LabelCachesItsLayoutUntilSomethingChanges) {
  SceneObject* canvas = MakeCanvas();
  SceneObject* o = SceneObject::Create("Label", canvas);
  o->Rect.SizeDelta = {200, 50};
  auto* label = o->AddComponent<TextLabel>();
  label->SetText("Hello <b>there</b>");
  EXPECT_EQ(label->VisibleLength(), 11);
  const uint64_t runs = label->LayoutRuns();
  label->SetText("Hello <b>there</b>");  // the same text again
  label->Colour = {1, 0, 0, 0.5f};         // colour is applied when drawing
  EXPECT_EQ(label->VisibleLength(), 11);
  EXPECT_EQ(label->LayoutRuns(), runs);
  label->SetText("Bye");
  EXPECT_EQ(label->VisibleLength(), 3);
  EXPECT_EQ(label->LayoutRuns(), runs + 1);
  o->Rect.SizeDelta = {300, 50};
  label->RefreshLayout();
  EXPECT_EQ(label->LayoutRuns(), runs + 2);
}

}  // namespace

namespace {

using namespace Engine;

class LateBinding : public UiTest::UiFixture {
 protected:
  void TearDown() override {
    SpriteLibrary::Clear();
    UiFixture::TearDown();
  }
};

TEST_F(LateBinding, ALabelPicksUpAnAtlasThatLoadsLater) {
  FontMetrics::Install(nullptr);
  SpriteLibrary::Clear();
  SceneObject* o = SceneObject::Create("Label", MakeCanvas());
  o->Rect.SizeDelta = {400, 50};
  auto* label = o->AddComponent<TextLabel>();
  label->SpriteAtlasName = "EventIcons";
  label->SetText("Win <sprite name=trophy>");
  EXPECT_EQ(label->VisibleLength(), 4);
  EXPECT_TRUE(label->CurrentLayout().HasMissingSprite);
  // The package holding the atlas arrives: the request handler hands it over.
  int asked = 0;
  SpriteLibrary::SetAtlasRequestHandler([&](std::string_view name) -> SpriteAtlasPtr {
    ++asked;
    if (name != "EventIcons") return nullptr;
    auto atlas = std::make_shared<SpriteAtlas>("EventIcons");
    atlas->Add(Sprite::FromTexture("trophy", Texture::Solid("trophy", 8, 8, Color::White())));
    return atlas;
  });
  EXPECT_EQ(label->VisibleLength(), 5);
  EXPECT_FALSE(label->CurrentLayout().HasMissingSprite);
  EXPECT_EQ(asked, 1);
  EXPECT_NE(SpriteLibrary::FindAtlas("EventIcons"), nullptr);  // registered, not asked again
  EXPECT_EQ(asked, 1);
}

}  // namespace
