// Lays every sprite of "common" out on one sheet (build/<preset>/content-contact-sheet/common.png)
// for looking at by eye, and checks what a sheet can show: every sprite has pixels.
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/content/content_package.h"
#include "tests/content/content_test_support.h"
#include "tools/art/png_writer.h"

namespace {

// Sizes are in pixels. Cells repeat every Cell + Gap = 120, and one more Gap closes the far edge,
// so ten columns make a sheet 10 * 120 + 8 = 1208 wide.
constexpr int Cell = 112;
constexpr int Gap = 8;
constexpr int Columns = 10;

TEST(ContactSheet, EverySpriteOfCommonIsDrawnOnTheSheet) {
  std::string error;
  auto common = Engine::Content::ContentPackage::FromFile(ContentTests::BuiltPackagesFolder() / "common", error);
  ASSERT_TRUE(common) << error;
  ASSERT_TRUE(common->RegisterSpritesAndFonts());
  std::vector<Engine::SpritePtr> sprites;
  for (const auto& atlas : common->Atlases())
    for (const auto& name : atlas->SpriteNames()) sprites.push_back(atlas->Find(name));
  // Sorting by name makes a sprite's place on the sheet independent of the order in which atlases
  // and their sprites are listed.
  std::sort(sprites.begin(), sprites.end(), [](const auto& a, const auto& b) { return a->Name < b->Name; });
  ASSERT_GT(sprites.size(), 40u);

  // Rounds up so that a partly filled last row gets its space: 41 sprites give (41 + 9) / 10 = 5
  // rows.
  const int rows = static_cast<int>((sprites.size() + Columns - 1) / Columns);
  const int width = Columns * (Cell + Gap) + Gap, height = rows * (Cell + Gap) + Gap;
  std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t shade = ((x / 8 + y / 8) % 2) ? 206 : 232;  // checkerboard shows transparency
      uint8_t* p = &sheet[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = p[1] = p[2] = shade;
      p[3] = 255;
    }
  // Each line pairs a sprite's index with its name; index i sits in row i / 10 and column i % 10
  // of the picture.
  std::ofstream names(ContentTests::BuiltContentRoot().parent_path() / "content-contact-sheet-names.txt");
  for (size_t i = 0; i < sprites.size(); ++i) {
    const Engine::Sprite& s = *sprites[i];
    const Engine::Texture& tex = *s.Tex;
    // Atlas pixels are decoded on demand, so this must succeed before tex.Pixels is indexed below.
    // The two region checks then keep those reads inside the texture.
    ASSERT_TRUE(tex.EnsurePixels()) << s.Name;
    ASSERT_LE(s.Region.X + s.Region.Width, tex.Width) << s.Name;
    ASSERT_LE(s.Region.Y + s.Region.Height, tex.Height) << s.Name;
    // Sprites are only ever shrunk, keeping their proportions: 224 x 112 gets scale 0.5 and
    // becomes 112 x 56, while a 30 x 30 one stays as it is and is centred in its cell.
    const float scale = std::min(1.f, std::min(static_cast<float>(Cell) / s.Region.Width,
                                               static_cast<float>(Cell) / s.Region.Height));
    // A very thin sprite could round down to zero pixels, for example a height of 1 at scale 0.1,
    // so each side is kept at 1 or more.
    const int w = std::max(1, static_cast<int>(s.Region.Width * scale));
    const int h = std::max(1, static_cast<int>(s.Region.Height * scale));
    const int x0 = Gap + static_cast<int>(i % Columns) * (Cell + Gap) + (Cell - w) / 2;
    const int y0 = Gap + static_cast<int>(i / Columns) * (Cell + Gap) + (Cell - h) / 2;
    int opaque = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Picks the nearest source pixel; the clamp keeps rounding in x / scale from stepping into
        // a neighbouring sprite of the atlas.
        int sx = s.Region.X + std::min(s.Region.Width - 1, static_cast<int>(x / scale));
        int sy = s.Region.Y + std::min(s.Region.Height - 1, static_cast<int>(y / scale));
        const uint8_t* src = &tex.Pixels[(static_cast<size_t>(sy) * tex.Width + sx) * 4];
        uint8_t* dst = &sheet[(static_cast<size_t>(y0 + y) * width + x0 + x) * 4];
        const float a = src[3] / 255.f;
        // Blends straight alpha over the checkerboard. The sheet's own alpha byte stays 255, so
        // the finished picture is opaque.
        for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>(src[c] * a + dst[c] * (1 - a));
        opaque += src[3] > 0;
      }
    // A soft check, so one empty sprite does not stop the sheet from being completed and written
    // for inspection.
    EXPECT_GT(opaque, 0) << s.Name << " has no visible pixel";
    names << i << " " << s.Name << "\n";
  }
  auto out = ContentTests::BuiltContentRoot().parent_path() / "content-contact-sheet.png";
  ASSERT_TRUE(Art::WritePng(out.string(), width, height, sheet, error)) << error;
}

}  // namespace
