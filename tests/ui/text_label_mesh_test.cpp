// A label keeps the geometry it drew: a frame where nothing about it changed
// copies the same vertices into the same batches, without placing a glyph;
// any change that moves a vertex (text, place, colour, fade, clip, visible
// characters, button tint) places the glyphs again.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/ui/canvas_group.h"
#include "engine/ui/font.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_frame.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace Engine;

// Every glyph is the same 4 x 6 box on one page; counts the look-ups.
class CountingGlyphs : public GlyphSource {
 public:
  // The arguments are ignored and the same image is returned for any character, so the geometry
  // depends on the label alone and not on a font file. The count is how a test sees whether glyphs
  // were placed.
  const GlyphImage* Glyph(const Font&, char32_t, int, bool) override {
    ++Calls;
    return &image_;
  }
  int Calls = 0;

 private:
  std::shared_ptr<Texture> page_ = Texture::Solid("page", 64, 64, Color::White());
  // This takes the raw pointer out of page_, so page_ must stay declared above it: members are
  // initialised in declaration order.
  GlyphImage image_{page_.get(), {0, 0, 4, 6}, 0, 5};
};

// Batches are compared first, then the vertices as raw bytes. The clip rectangle counts just for
// clipped batches. Byte equality is stricter than comparing floats (0 and -0 differ), which suits
// geometry that should be a copy.
bool SameMesh(const UiMesh& a, const UiMesh& b) {
  if (a.Vertices.size() != b.Vertices.size() || a.Batches.size() != b.Batches.size()) return false;
  for (size_t i = 0; i < a.Batches.size(); ++i) {
    const UiBatch &x = a.Batches[i], &y = b.Batches[i];
    if (x.Tex != y.Tex || x.Mat != y.Mat || x.Clipped != y.Clipped || x.FirstVertex != y.FirstVertex ||
        x.VertexCount != y.VertexCount || (x.Clipped && !(x.Clip == y.Clip)))
      return false;
  }
  // The empty case returns early because data() of an empty vector may be null, which memcmp must
  // not be given.
  return a.Vertices.empty() ||
         std::memcmp(a.Vertices.data(), b.Vertices.data(), a.Vertices.size() * sizeof(UiVertex)) == 0;
}

class TextLabelMeshTest : public UiTest::UiFixture {
 protected:
  // The glyph source is new for each test, so Calls starts at 0. The atlas is registered before it
  // is named as the default for inline sprites.
  void SetUp() override {
    UiFixture::SetUp();
    FontMetrics::Install(nullptr);
    glyphs = std::make_shared<CountingGlyphs>();
    GlyphSource::Install(glyphs);
    SpriteLibrary::Clear();
    auto atlas = std::make_shared<SpriteAtlas>("TextIcons");
    atlas->Add(Sprite::FromTexture("coin", Texture::Solid("coin", 40, 20, Color::White())));
    SpriteLibrary::RegisterAtlas(atlas);
    SpriteLibrary::SetDefaultTextAtlas("TextIcons");
    canvas = MakeCanvas();
    holder = SceneObject::Create("Holder", canvas);
    holder->Rect.SizeDelta = {600, 200};
    group = holder->AddComponent<CanvasGroup>();
    SceneObject* o = SceneObject::Create("Label", holder);
    o->Rect.SizeDelta = {500, 100};
    label = o->AddComponent<TextLabel>();
    label->FontSize = 20;
    // Glyphs, then an inline sprite (another texture), then glyphs again.
    label->SetText("Earn <sprite name=coin> <color=#FF0000>10</color>");
  }
  // The glyph source and the sprite library are shared by the whole process, so they are reset
  // here to keep them out of the next test.
  void TearDown() override {
    GlyphSource::Install(nullptr);
    SpriteLibrary::Clear();
    UiFixture::TearDown();
  }
  // Builds the mesh into an empty UiMesh and returns it by value, so a test can hold two frames
  // side by side.
  UiMesh Frame() {
    UiMesh mesh;
    UiFrame::BuildMesh(mesh);
    return mesh;
  }

  std::shared_ptr<CountingGlyphs> glyphs;
  // These plain pointers refer to objects in the test's scene and are set again by SetUp for each
  // test.
  SceneObject* canvas = nullptr;
  SceneObject* holder = nullptr;
  CanvasGroup* group = nullptr;
  TextLabel* label = nullptr;
};

TEST_F(TextLabelMeshTest, AnUnchangedLabelCopiesWhatItDrewWithoutPlacingAGlyph) {
  const UiMesh first = Frame();
  ASSERT_GE(first.Batches.size(), 3u) << "glyphs, the inline sprite and glyphs again";
  const int calls = glyphs->Calls;
  const uint64_t runs = label->GlyphRuns();
  // Without this check the equality below would also hold for a label that had drawn nothing.
  ASSERT_GT(calls, 0);
  // More than one repeat shows that a frame copied from kept geometry leaves that geometry fit for
  // the next copy.
  for (int frame = 0; frame < 3; ++frame) {
    const UiMesh again = Frame();
    EXPECT_TRUE(SameMesh(first, again)) << "frame " << frame;
  }
  EXPECT_EQ(glyphs->Calls, calls);
  EXPECT_EQ(label->GlyphRuns(), runs);
}

TEST_F(TextLabelMeshTest, EveryChangeThatMovesAVertexPlacesTheGlyphsAgain) {
  struct Change {
    const char* What;
    std::function<void()> Apply;
  };
  // The changes add up: after the first one the label reads "Earn 11" without a sprite, and later
  // ones act on that. Two of them alter the holder and one its CanvasGroup, so the label has to
  // notice changes made above it.
  const Change changes[] = {
      {"text", [&] { label->SetText("Earn 11"); }},
      {"place", [&] { label->GetSceneObject()->Rect.AnchoredPosition = {7, 3}; }},
      {"parent's place", [&] { holder->Rect.AnchoredPosition = {0, -40}; }},
      {"scale", [&] { holder->Rect.LocalScale = {2, 2, 1}; }},
      {"colour", [&] { label->Colour = {0, 1, 0, 1}; }},
      {"button tint", [&] { label->StateTint = {0.5f, 0.5f, 0.5f, 1}; }},
      {"group fade", [&] { group->Alpha = 0.5f; }},
      {"visible characters", [&] { label->SetMaxVisibleCharacters(2); }},
  };
  for (const Change& change : changes) {
    // This frame absorbs the previous change, so that the count read next belongs to a settled
    // label.
    Frame();
    const uint64_t runs = label->GlyphRuns();
    const UiMesh before = Frame();
    EXPECT_EQ(label->GlyphRuns(), runs) << change.What << ": nothing changed yet";
    change.Apply();
    const UiMesh after = Frame();
    // Exactly one more run: zero would mean stale geometry, two would mean wasted work within a
    // frame.
    EXPECT_EQ(label->GlyphRuns(), runs + 1) << change.What;
    EXPECT_FALSE(SameMesh(before, after)) << change.What;
    EXPECT_TRUE(SameMesh(after, Frame())) << change.What << ": the next frame copies the new geometry";
  }
}

}  // namespace
