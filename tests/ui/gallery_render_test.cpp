// The gallery rendered headless to PNGs: widgets stand where the layout puts
// them, checked at a few sampled pixels and rects (not pixel by pixel).
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "gallery/widget_gallery.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_label.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace Engine;

class GalleryRender : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    renderer = std::make_shared<SoftwareRenderer>();
    UiRendering::Install(renderer);
    root = Gallery::Build();
    Frames(2);
  }
  void TearDown() override {
    FontMetrics::Install(nullptr);
    GlyphSource::Install(nullptr);
    UiFixture::TearDown();
  }
  SceneObject* Find(const char* path) {
    SceneObject* o = root->Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  Rect Bounds(const char* path) { return RectMath::WorldBounds(*Find(path)); }
  Color At(Vector2 p) { return renderer->PixelAt(static_cast<int>(p.x), static_cast<int>(p.y)); }
  Color At(const char* path, float fx = 0.5f, float fy = 0.5f) {
    const Rect r = Bounds(path);
    return At({r.x + r.width * fx, r.y + r.height * fy});
  }
  // Any pixel in the rect that passes the test.
  bool AnyPixel(const Rect& r, const std::function<bool(Color)>& test) {
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.YMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.XMax()); ++x)
        if (test(renderer->PixelAt(x, y))) return true;
    return false;
  }
  std::string Save(const char* name) {
    const char* dir = std::getenv("VIDHOUSE_BUILD_DIR");
    const std::filesystem::path out = std::filesystem::path(dir ? dir : ".") / name;
    EXPECT_TRUE(renderer->SavePng(out.string()));
    return out.string();
  }
  std::shared_ptr<SoftwareRenderer> renderer;
  SceneObject* root = nullptr;
};

void ExpectColor(Color got, Color want, const char* what, float tolerance = 0.04f) {
  EXPECT_NEAR(got.r, want.r, tolerance) << what;
  EXPECT_NEAR(got.g, want.g, tolerance) << what;
  EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

TEST_F(GalleryRender, WidgetsStandWhereTheLayoutSays) {
  const std::string path = Save("ui_gallery.png");
  EXPECT_GT(std::filesystem::file_size(path), 10000u);

  // The title bar spans the top 140 points; the scroll view fills the rest.
  const Rect title = Bounds("Title");
  EXPECT_NEAR(title.y, 1780, 0.5f);
  EXPECT_NEAR(title.width, 1080, 0.5f);
  EXPECT_NEAR(Bounds("Scroll").YMax(), 1780, 0.5f);
  ExpectColor(At({20, 1900}), {0.22f, 0.35f, 0.62f}, "title bar");
  EXPECT_TRUE(AnyPixel(Bounds("Title/Text"), [](Color c) { return c.r > 0.95f && c.g > 0.95f; })) << "title text";

  // A row lays its images out left to right with 24 between them.
  const Rect plain = Bounds("Scroll/Viewport/Content/Images/Plain");
  const Rect sprite = Bounds("Scroll/Viewport/Content/Images/Sprite");
  EXPECT_NEAR(plain.x, 40, 0.5f);
  EXPECT_NEAR(sprite.x, plain.XMax() + 24, 0.5f);
  ExpectColor(At("Scroll/Viewport/Content/Images/Plain"), {0.85f, 0.2f, 0.25f}, "plain image");
  ExpectColor(At("Scroll/Viewport/Content/Images/Sprite"), {0.3f, 0.7f, 0.4f}, "circle centre");
  ExpectColor(At("Scroll/Viewport/Content/Images/Sprite", 0.02f, 0.02f), {0.96f, 0.93f, 0.86f}, "outside the circle");
  // Nine-slice: the rim stays thin on a wide panel, the middle is the light fill.
  ExpectColor(At("Scroll/Viewport/Content/Images/Sliced"), {0.93f, 0.95f, 1}, "sliced middle");
  ExpectColor(At("Scroll/Viewport/Content/Images/Sliced", 0.5f, 0.02f), {0.22f, 0.35f, 0.62f}, "sliced rim", 0.08f);
  // Half-alpha blue over the cream background.
  const Color alpha = At("Scroll/Viewport/Content/Images/Alpha");
  EXPECT_GT(alpha.b, alpha.r);
  EXPECT_GT(alpha.r, 0.5f);

  // Fills: 30% of the bar, and the top-right quarter of the radial one.
  ExpectColor(At("Scroll/Viewport/Content/Fills/Horizontal 30", 0.2f), {0.95f, 0.6f, 0.1f}, "filled part");
  ExpectColor(At("Scroll/Viewport/Content/Fills/Horizontal 30", 0.6f), {0.96f, 0.93f, 0.86f}, "unfilled part");
  ExpectColor(At("Scroll/Viewport/Content/Fills/Radial 25", 0.7f, 0.7f), {0.25f, 0.5f, 0.9f}, "radial filled");
  ExpectColor(At("Scroll/Viewport/Content/Fills/Radial 25", 0.3f, 0.7f), {0.96f, 0.93f, 0.86f}, "radial empty");

  // Rich text: a red run, an inline coin and a wrapped paragraph of three lines.
  EXPECT_TRUE(AnyPixel(Bounds("Scroll/Viewport/Content/Colours"), [](Color c) { return c.r > 0.7f && c.g < 0.35f && c.b < 0.35f; }));
  EXPECT_TRUE(AnyPixel(Bounds("Scroll/Viewport/Content/Sprites"), [](Color c) { return c.r > 0.9f && c.g > 0.75f && c.b < 0.4f; }));
  auto* wrapped = Find("Scroll/Viewport/Content/Wrapped")->GetComponent<TextLabel>();
  EXPECT_EQ(wrapped->CurrentLayout().Lines.size(), 3u);
  EXPECT_EQ(Find("Scroll/Viewport/Content/Typewriter")->GetComponent<TextLabel>()->MaxVisibleCharacters, 14);

  // Materials: grey-scale has no colour left; the gradient runs yellow to pink.
  const Color grey = At("Scroll/Viewport/Content/Materials/GreyScale", 0.5f, 0.45f);
  EXPECT_NEAR(grey.r, grey.g, 0.02f);
  EXPECT_NEAR(grey.g, grey.b, 0.02f);
  ExpectColor(At("Scroll/Viewport/Content/Materials/Default", 0.5f, 0.45f), {0, 0, 0.9f}, "untinted top");
  ExpectColor(At("Scroll/Viewport/Content/Materials/TintRegions", 0.5f, 0.45f), {0.9f * 0.9f, 0.3f * 0.9f, 0.5f * 0.9f}, "tinted top");
  ExpectColor(At("Scroll/Viewport/Content/Materials/Gradient", 0.5f, 0.98f), {1, 0.85f, 0.3f}, "gradient top", 0.05f);
  ExpectColor(At("Scroll/Viewport/Content/Materials/Gradient", 0.5f, 0.02f), {0.9f, 0.25f, 0.45f}, "gradient bottom", 0.05f);
  const Color sheen = At("Scroll/Viewport/Content/Materials/Sheen", 0.5f, 0.5f);
  const Color plainPanel = At("Scroll/Viewport/Content/Materials/Sheen", 0.15f, 0.5f);
  EXPECT_GT(sheen.r, plainPanel.r + 0.3f) << "the sheen band brightens the middle";

  // The group at 50% x 80% shows its panel at 40%.
  const Color group = At("Scroll/Viewport/Content/Buttons/Group", 0.1f, 0.5f);
  EXPECT_GT(group.g, 0.5f);  // mostly background still
}

TEST_F(GalleryRender, ScrolledToTheEndTheMasksClipAndTheButtonAnswers) {
  auto* scroll = Find("Scroll")->GetComponent<ScrollView>();
  scroll->SetVerticalNormalizedPosition(0);
  Frames(1);
  Save("ui_gallery_scrolled.png");
  const Rect strip = Bounds("Scroll/Viewport/Content/Strip");
  EXPECT_GT(strip.y, 0);
  EXPECT_LT(strip.YMax(), 1780);
  // Scrolled sideways, a tile straddles the strip's left edge: the part outside its mask is not drawn.
  Find("Scroll/Viewport/Content/Strip/Content")->Rect.AnchoredPosition.x = -500;
  Frames(1);
  const Rect tile = Bounds("Scroll/Viewport/Content/Strip/Content/Tile 4");
  EXPECT_LT(tile.x, strip.x);
  ExpectColor(At({strip.x - 20, tile.Center().y}), {0.96f, 0.93f, 0.86f}, "clipped tile");
  EXPECT_TRUE(AnyPixel({strip.x, tile.y, tile.XMax() - strip.x, tile.height}, [](Color c) { return c.r > 0.6f && c.b < 0.45f; }));
  Find("Scroll/Viewport/Content/Strip/Content")->Rect.AnchoredPosition.x = 0;
  Frames(1);
  EXPECT_TRUE(AnyPixel(Bounds("Scroll/Viewport/Content/Strip/Content/Tile 0"), [](Color c) { return c.r > 0.9f && c.b < 0.3f; }));
  // Nothing of the content draws over the title bar.
  ExpectColor(At({20, 1785}), {0.22f, 0.35f, 0.62f}, "title bar stays on top");

  // Scroll back and tap the button: its label counts.
  scroll->SetVerticalNormalizedPosition(1);
  Frames(1);
  const Vector2 button = Bounds("Scroll/Viewport/Content/Buttons/Button").Center();
  Tap(button);
  EXPECT_EQ(Find("Scroll/Viewport/Content/Buttons/Button/Text")->GetComponent<TextLabel>()->GetText(), "Tapped 1");
  Tap(Bounds("Scroll/Viewport/Content/Buttons/Disabled").Center());
  Tap(button);
  EXPECT_EQ(Find("Scroll/Viewport/Content/Buttons/Button/Text")->GetComponent<TextLabel>()->GetText(), "Tapped 2");
}

// The renderer that redraws only what changed shows, frame after frame, the
// picture a whole redraw of the same mesh gives: scrolling, a tapped label's
// new text (new glyphs on the font pages) and the gallery's running tweens.
TEST_F(GalleryRender, RedrawingOnlyWhatChangedGivesTheWholePicture) {
  SoftwareRenderer whole;
  whole.RedrawChangesOnly = false;
  auto expectSame = [&](const char* what) {
    whole.Draw(UiRendering::LastMesh());
    ASSERT_EQ(renderer->Pixels(), whole.Pixels()) << what;
  };
  auto* scroll = Find("Scroll")->GetComponent<ScrollView>();
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    expectSame("steady frames");
  }
  scroll->SetVerticalNormalizedPosition(0.4f);
  Frames(1);
  expectSame("scrolled part way");
  scroll->SetVerticalNormalizedPosition(1);
  Frames(1);
  expectSame("scrolled back");
  Find("Scroll/Viewport/Content/Buttons/Button/Text")->GetComponent<TextLabel>()->SetText("Tapped 12345 times!");
  Frames(1);
  expectSame("a label with new glyphs");
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    expectSame("later frames");
  }
}

}  // namespace
