// The skeleton graphic draws its slots as textured quads through its material
// and steps with the frame time.
#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "engine/skeleton/skeleton_graphic.h"
#include "tests/ui/skeleton_fixture.h"
#include "tests/ui/ui_test_support.h"

namespace {
using namespace Engine;

// The static keeps one texture for the whole run, so a test can recognise the figure's batches by
// comparing pointers.
std::shared_ptr<const Texture> SolidTexture() {
  static auto tex = Texture::Solid("skeleton_test", 8, 8, Color{0, 0.5f, 1, 1});
  return tex;
}

// Resolves whatever name it is given, so all attachments of the figure get a region and can be
// drawn. The region covers the full 8 by 8 texture.
SpritePtr AnySprite(std::string_view name) {
  auto s = std::make_shared<Sprite>();
  s->Name = std::string(name);
  s->Tex = SolidTexture();
  s->Region = {0, 0, 8, 8};
  return s;
}

class SkeletonGraphicTest : public UiTest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    renderer = std::make_shared<SoftwareRenderer>();
    UiRendering::Install(renderer, /*withFonts=*/false);
    Skeletal::ReadOptions options;
    options.ResolveSprite = &AnySprite;
    std::string error;
    data = Skeletal::ReadSkeletonData(SkeletonTest::kFigure, "figure", options, error);
    ASSERT_TRUE(data) << error;
    auto* canvas = MakeCanvas();
    auto* o = SceneObject::Create("Figure");
    o->SetParent(canvas);
    o->Rect.SizeDelta = {200, 200};
    o->Rect.LocalScale = {10, 10, 1};
    graphic = o->AddComponent<SkeletonGraphic>();
    // Set before Initialize, so the walk is already on track 0 when the first frame runs.
    // Initialize gets the parsed data directly here and needs no lookup by name.
    graphic->StartingAnimation = "WalkLoop";
    ASSERT_TRUE(graphic->Initialize(data));
  }
  std::shared_ptr<SoftwareRenderer> renderer;
  Skeletal::SkeletonDataPtr data;
  SkeletonGraphic* graphic = nullptr;
};

TEST_F(SkeletonGraphicTest, DrawsEachAttachedSlotThroughItsMaterial) {
  auto material = Material::Create(MaterialEffect::TintRegions);
  graphic->SetMaterial(material);
  Frames(1);
  const UiMesh& mesh = UiRendering::LastMesh();
  size_t vertices = 0;
  for (const UiBatch& b : mesh.Batches) {
    // Other graphics may add batches to the same mesh, so just those with the figure's texture are
    // counted.
    if (b.Tex != SolidTexture().get()) continue;
    EXPECT_EQ(b.Mat, material.get());
    vertices += b.VertexCount;
  }
  // Two quads of two triangles each, at three vertices a triangle: 2 * 6 = 12.
  EXPECT_EQ(vertices, 12u);  // body and arm; the hat slot has no skin yet
  // The body (20 x 40 units, scaled 10 times) covers the screen's middle in the texture's colour.
  const Color c = renderer->PixelAt(540, 960 + 100);
  // The texture is (0, 0.5, 1), so high blue together with low red tells the body from a white or
  // black background. The 100 in the pixel's position is the body's Y of 10 times the scale of 10.
  EXPECT_GT(c.b, 0.5f);
  EXPECT_LT(c.r, 0.5f);
}

// Five frames of 0.1 s bring the 90 degree swing to 45. A time scale of 0 and Freeze each hold the
// track there, and Freeze does so even with the time scale back at 1.
TEST_F(SkeletonGraphicTest, StepsWithTheFrameTimeAndItsTimeScale) {
  Frames(5);  // 0.5 s at the fixture's frame time
  EXPECT_NEAR(graphic->GetAnimationState()->GetCurrent(0)->TrackTime, 0.5f, 1e-5);
  EXPECT_NEAR(graphic->GetSkeleton()->Bones()[2].Rotation, 45.f, 1e-3);
  graphic->TimeScale = 0;
  Frames(5);
  EXPECT_NEAR(graphic->GetAnimationState()->GetCurrent(0)->TrackTime, 0.5f, 1e-5);
  graphic->TimeScale = 1;
  graphic->Freeze = true;
  Frames(2);
  EXPECT_NEAR(graphic->GetAnimationState()->GetCurrent(0)->TrackTime, 0.5f, 1e-5);
}

TEST_F(SkeletonGraphicTest, BoneRotationOverrideWinsOverTheAnimation) {
  auto* holder = graphic->GetSceneObject()->AddComponent<BoneRotationOverride>();
  holder->BoneName = "arm";
  holder->SetRotation(-30);
  Frames(3);
  EXPECT_FLOAT_EQ(graphic->GetSkeleton()->Bones()[2].Rotation, -30.f);
  // The animation kept running beneath the override. Once that is disabled, the next frame shows
  // the swing at 0.4 s, 0.4 * 90 = 36 degrees, and not where it stood when the override began.
  holder->SetEnabled(false);
  Frames(1);
  EXPECT_NEAR(graphic->GetSkeleton()->Bones()[2].Rotation, 36.f, 1e-3);  // 0.4 s into the swing
}

// After a failed Initialize there is no skeleton, and both a direct Step and a normal frame must
// cope with that. The log capture is created first so that it sees the message naming the missing
// data.
TEST_F(SkeletonGraphicTest, MissingDataDrawsNothingAndDoesNotCrash) {
  TestSupport::LogCapture log;
  auto* o = SceneObject::Create("Ghost");
  auto* g = o->AddComponent<SkeletonGraphic>();
  g->SkeletonDataName = "no_such_skeleton";
  EXPECT_FALSE(g->Initialize());
  g->Step(0.1f);
  Frames(1);
  EXPECT_EQ(g->GetSkeleton(), nullptr);
  EXPECT_TRUE(log.Contains("no_such_skeleton"));
}

}  // namespace
