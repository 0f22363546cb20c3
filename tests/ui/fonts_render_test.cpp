// Real glyphs from the Debian font packages, cached on atlas pages.
#include <gtest/gtest.h>

#include "engine/render/sdl_font_backend.h"
#include "engine/render/software_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace Engine;

// Measures and caches glyphs through the shared SDL font backend, then checks with sampled pixels
// that a canvas nested in another one sorts on its own. The two tests share no state of their own.
// The teardown clears the globally installed font metrics and glyph source before the base
// fixture's teardown, so neither carries over into a later test.
class FontsRender : public UiTest::UiFixture {
 protected:
  void TearDown() override {
    FontMetrics::Install(nullptr);
    GlyphSource::Install(nullptr);
    UiFixture::TearDown();
  }
};

TEST_F(FontsRender, MeasuresAndCachesGlyphsWithAFallbackFace) {
  auto backend = SdlFontBackend::Shared();
  ASSERT_NE(backend, nullptr);
  const Font& font = *FontLibrary::Default();
  EXPECT_EQ(font.Name, "Comfortaa");
  ASSERT_NE(font.Fallback, nullptr);
  EXPECT_EQ(font.Fallback->Name, "DejaVu Sans");
  EXPECT_GT(backend->Advance(font, U'W', 40, false), backend->Advance(font, U'i', 40, false));
  // Advances scale linearly with the font size, so 80 must give twice the width of 40; rounding
  // each advance to whole pixels could break this.
  EXPECT_NEAR(backend->Advance(font, U'W', 80, false), 2 * backend->Advance(font, U'W', 40, false), 0.01f);
  EXPECT_GT(backend->Advance(font, U'W', 40, true), 0);
  const GlyphImage* a = backend->Glyph(font, U'A', 40, false);
  ASSERT_NE(a, nullptr);
  EXPECT_GT(a->Region.Width, 0);
  EXPECT_EQ(backend->Glyph(font, U'A', 40, false), a);  // cached
  // A check mark, drawn by the fallback face when the rounded one lacks it.
  const GlyphImage* check = backend->Glyph(font, U'\u2713', 40, false);
  ASSERT_NE(check, nullptr);
  EXPECT_GT(check->Region.Width, 0);
}

TEST_F(FontsRender, NestedCanvasWithItsOwnSortingDrawsInItsSlot) {
  auto renderer = std::make_shared<SoftwareRenderer>();
  UiRendering::Install(renderer);
  SceneObject* low = MakeCanvas("Low", 0);
  SceneObject* popup = SceneObject::Create("Popup", low);
  popup->Rect.SizeDelta = {200, 200};
  popup->AddComponent<Image>()->Colour = {1, 0, 0, 1};
  auto* nested = popup->AddComponent<Canvas>();
  nested->OverrideSorting = true;
  // 5 beats Mid's 2 while the parent canvas has 0, so red at the centre shows that the nested
  // order is the one used.
  nested->SortingOrder = 5;
  SceneObject* mid = MakeCanvas("Mid", 2);
  SceneObject* cover = SceneObject::Create("Cover", mid);
  cover->Rect.SizeDelta = {400, 400};
  cover->AddComponent<Image>()->Colour = {0, 0, 1, 1};
  Frames(1);
  // The popup lives under the low canvas but sorts above the middle one.
  const Color c = renderer->PixelAt(540, 960);
  EXPECT_GT(c.r, 0.9f);
  EXPECT_LT(c.b, 0.1f);
  // 150 right of the centre is past the popup's half width of 100 but within the cover's 200, so
  // the blue must show here.
  const Color edge = renderer->PixelAt(540 + 150, 960);
  EXPECT_GT(edge.b, 0.9f);
}

}  // namespace
