/*
 * Checks the band of light that sweeps over an image: its timing, its range, the swapping of
 * materials and the dropping of sheens that cannot run. The tests add a sheen through the
 * controller, step frames of 0.05 s and read the sheen's position or the controller's list.
 * Positions are in canvas units measured from the centre.
 */
#include "presentation/effects/sheen_controller.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "tests/support/test_support.h"

namespace PresentationTests {
namespace {

using Scripts::SheenController;

class SheenControllerTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Screen::Reset();
    world = Engine::SceneObject::Create("World");
    world->Rect.Stretch();
    world->AddComponent<Engine::Canvas>();
    controller = world->AddComponent<SheenController>();
    Engine::SceneObject* o = Engine::SceneObject::Create("Button", world);
    // Anchored to the canvas centre with a width of 300, so the image runs from -150 to 150.
    o->Rect.AnchorMin = o->Rect.AnchorMax = {0.5f, 0.5f};
    o->Rect.SizeDelta = {300, 100};
    image = o->AddComponent<Engine::Image>();
    // A material of its own lets the tests tell restoring the old one from merely clearing the
    // sheen's.
    oldMaterial = Engine::Material::Create(Engine::MaterialEffect::GreyScale);
    image->SetMaterial(oldMaterial);
    FrameTime = 0.05f;
  }
  Engine::SceneObject* world = nullptr;
  SheenController* controller = nullptr;
  Engine::Image* image = nullptr;
  Engine::MaterialPtr oldMaterial;
};

TEST_F(SheenControllerTest, SweepsAtOnceThenRestsAndSweepsAgain) {
  auto sheen = controller->AddSheen(image);
  ASSERT_TRUE(sheen);
  EXPECT_EQ(image->GetMaterial(), sheen->Material);
  // The sweep spans the image plus the offset on both sides (canvas units).
  EXPECT_NEAR(sheen->MaxPosition - sheen->MinPosition, 300 + 2 * 100, 1.0);
  EXPECT_FLOAT_EQ(sheen->Position, sheen->MinPosition);
  Frames(2);
  EXPECT_GT(sheen->Position, sheen->MinPosition);  // no initial pause
  // Eleven frames in all, 0.55 s.
  Frames(9);  // past 0.5 s: the sweep ended and the rest began
  EXPECT_FLOAT_EQ(sheen->Position, sheen->MinPosition);
  EXPECT_GT(sheen->DelayTime, 2.0f);
  Frames(40);  // 2 s of rest: still at the start
  EXPECT_FLOAT_EQ(sheen->Position, sheen->MinPosition);
  // 81 frames in all, 4.05 s. A sweep lasts only 0.5 s, so this check holds only while the second
  // one is under way; other frame counts could miss it.
  Frames(30);  // past 3 s: sweeping again
  EXPECT_GT(sheen->Position, sheen->MinPosition);
}

TEST_F(SheenControllerTest, NotPlayingHoldsTheBandOffsetLeftOfTheImage) {
  auto sheen = controller->AddSheen(image);
  // Switched off before any frame has run, so the band never leaves its start.
  sheen->IsPlaying = false;
  Frames(5);
  // The image's left edge is 150 left of the canvas centre.
  EXPECT_NEAR(sheen->Position, -150 - 100, 1.0);
  EXPECT_FLOAT_EQ(sheen->Position, sheen->MinPosition);
}

TEST_F(SheenControllerTest, RemoveRestoresMaterialsAndASecondRemoveChangesNothing) {
  Engine::SceneObject* overlay = Engine::SceneObject::Create("Overlay", image->GetSceneObject());
  // This image has no material of its own, so removal must put back null here and the grey one on
  // the main image.
  auto* other = overlay->AddComponent<Engine::Image>();
  auto sheen = controller->AddSheen(image, nullptr, {other});
  EXPECT_EQ(other->GetMaterial(), sheen->Material);
  controller->RemoveSheen(sheen);
  EXPECT_EQ(image->GetMaterial(), oldMaterial);
  EXPECT_EQ(other->GetMaterial(), nullptr);
  // Changed between the two removals, so a second restore would show by bringing the grey material
  // back.
  image->SetMaterial(nullptr);
  controller->RemoveSheen(sheen);
  EXPECT_EQ(image->GetMaterial(), nullptr);
  EXPECT_TRUE(controller->Sheens().empty());
}

TEST_F(SheenControllerTest, ADestroyedImageEndsItsSheenWithinAFrame) {
  controller->AddSheen(image);
  Engine::Scene::Destroy(image->GetSceneObject());
  Frames(2);
  EXPECT_TRUE(controller->Sheens().empty());
}

TEST_F(SheenControllerTest, MissingImageOrCanvasIsReported) {
  // Must exist before the AddSheen calls to catch what they log.
  TestSupport::LogCapture log;
  // Created without a parent, so there is no canvas above it.
  Engine::SceneObject* loose = Engine::SceneObject::Create("Loose");
  auto* looseImage = loose->AddComponent<Engine::Image>();
  controller->AddSheen(looseImage);
  controller->AddSheen(nullptr);
  EXPECT_TRUE(log.Contains("Image must have a canvas"));
  EXPECT_TRUE(log.Contains("Main image cannot be null"));
  Frames(2);  // neither can run: both are dropped
  EXPECT_TRUE(controller->Sheens().empty());
}

}  // namespace
}  // namespace PresentationTests
