// A package's atlases are registered by their size and decoded when first
// drawn: a headless run never pays for pixels it does not show, and a drawn
// atlas shows the same pixels as one decoded up front.
#include <gtest/gtest.h>

#include "engine/content/content_package.h"
#include "engine/render/software_renderer.h"
#include "engine/ui/ui_mesh.h"
#include "tests/support/test_support.h"
#include "tools/art/png_writer.h"

namespace {

using Engine::Content::ContentPackage;
using Engine::Content::PackageWriter;

// A 2 x 1 atlas: a red pixel ("left") and a blue one ("right").
std::vector<uint8_t> AtlasPackage(bool damagedPixels) {
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 255};
  std::vector<uint8_t> png;
  std::string error;
  EXPECT_TRUE(Art::WritePng(png, 2, 1, rgba, error)) << error;
  // Past the header the compressed pixels are cut short: the size still reads.
  if (damagedPixels) png.resize(png.size() - 20);
  PackageWriter writer("sheet");
  EXPECT_TRUE(writer.AddAsset("Texture", "sheet_0", std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
  EXPECT_TRUE(writer.AddAsset("SpriteAtlas", "sheet",
                              std::string_view(R"({"Texture":"sheet_0","Sprites":[)"
                                               R"({"Name":"left","X":0,"Y":0,"Width":1,"Height":1},)"
                                               R"({"Name":"right","X":1,"Y":0,"Width":1,"Height":1}]})")));
  return writer.Serialize();
}

// One quad over the whole 4 x 4 picture showing `sprite`'s pixel.
void DrawSprite(Engine::SoftwareRenderer& renderer, const Engine::Sprite& sprite) {
  Engine::UiMesh mesh;
  const float u0 = sprite.Region.X / 2.f, u1 = (sprite.Region.X + 1) / 2.f;
  mesh.Use(sprite.Tex.get(), nullptr, nullptr);
  auto v = [](float x, float y, float u, float vv) { return Engine::UiVertex{{x, y}, {u, vv}, Engine::Color::White(), {0, 0}}; };
  const float mid0 = u0 + 0.25f, mid1 = u1 - 0.25f;  // sample the pixel's centre only
  mesh.AddQuad(v(0, 0, mid0, 0.5f), v(0, 4, mid0, 0.5f), v(4, 4, mid1, 0.5f), v(4, 0, mid1, 0.5f));
  renderer.Draw(mesh);
}

TEST(AtlasDecode, AnAtlasIsDecodedWhenFirstDrawnAndShowsItsPixels) {
  std::string error;
  auto package = ContentPackage::FromBytes(AtlasPackage(false), error);
  ASSERT_TRUE(package) << error;
  ASSERT_TRUE(package->RegisterSpritesAndFonts());
  auto atlas = package->FindAtlas("sheet");
  ASSERT_TRUE(atlas);
  const Engine::SpritePtr right = atlas->Find("right");
  ASSERT_TRUE(right && right->Tex);
  EXPECT_TRUE(right->Tex->IsValid());
  EXPECT_EQ(right->Tex->Width, 2);
  EXPECT_EQ(right->Tex->Height, 1);
  EXPECT_FALSE(right->Tex->IsDecoded()) << "registering a package decodes no pixels";

  package.reset();  // the texture keeps what it needs of the package's bytes
  Engine::SoftwareRenderer renderer(4, 4);
  DrawSprite(renderer, *right);
  EXPECT_TRUE(right->Tex->IsDecoded());
  const Engine::Color c = renderer.PixelAt(2, 2);
  EXPECT_NEAR(c.b, 1.f, 0.01f);
  EXPECT_NEAR(c.r, 0.f, 0.01f);
}

TEST(AtlasDecode, DamagedPixelsAreLoggedOnceAndDrawNothing) {
  TestSupport::LogCapture log;
  std::string error;
  auto package = ContentPackage::FromBytes(AtlasPackage(true), error);
  ASSERT_TRUE(package) << error;
  ASSERT_TRUE(package->RegisterSpritesAndFonts()) << "the header is sound: the size is known";
  const Engine::SpritePtr left = package->FindAtlas("sheet")->Find("left");
  ASSERT_TRUE(left);
  Engine::SoftwareRenderer renderer(4, 4);
  renderer.ClearColor = {0, 1, 0, 1};
  DrawSprite(renderer, *left);
  DrawSprite(renderer, *left);
  EXPECT_FALSE(left->Tex->IsValid());
  EXPECT_NEAR(renderer.PixelAt(2, 2).g, 1.f, 0.01f) << "nothing drawn over the clear colour";
  EXPECT_EQ(log.Count("Texture cannot be decoded: sheet_0"), 1u);
  EXPECT_TRUE(log.Contains("Content package `sheet`: a texture cannot be decoded"));
}

}  // namespace
