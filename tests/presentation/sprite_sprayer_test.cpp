#include "presentation/effects/sprite_sprayer.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/screen.h"
#include "tests/support/test_support.h"
#include "toolkit/object_pool.h"

namespace PresentationTests {
namespace {

using Scripts::SpriteSprayer;

class SpriteSprayerTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Screen::Reset();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    pool = Engine::SceneObject::Create("ObjectPool")->AddComponent<Scripts::Orrindale::ObjectPool>();
    Engine::SceneObject* root = Engine::SceneObject::Create("Sprayer");
    root->Rect.Stretch();
    root->AddComponent<Engine::Canvas>();
    Engine::SceneObject* templ = Engine::SceneObject::Create("Icon", root);
    templ->Rect.SizeDelta = {64, 64};
    templ->AddComponent<Engine::Image>();
    templ->SetActive(false);
    sprayer = root->AddComponent<SpriteSprayer>();
    sprayer->DynamicCanvas = root;
    sprayer->SprayableSpriteTemplate = templ;
    sprayer->Initialize();
    FrameTime = 0.05f;
  }
  void Spray(int amount, int* arrivals, int* finishes) {
    sprayer->Spray(nullptr, amount, {100, 100}, {900, 1700},
                   arrivals ? std::function<void()>([arrivals] { ++*arrivals; }) : std::function<void()>(),
                   [finishes] { ++*finishes; });
  }
  Scripts::Orrindale::ObjectPool* pool = nullptr;
  SpriteSprayer* sprayer = nullptr;
};

TEST_F(SpriteSprayerTest, AmountIsCappedAndEveryIconArrivesOnce) {
  int arrivals = 0, finishes = 0;
  Spray(45, &arrivals, &finishes);
  EXPECT_EQ(sprayer->IconsInFlight(), 30u);
  Frames(60);
  EXPECT_EQ(arrivals, 30);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(sprayer->IconsInFlight(), 0u);
  EXPECT_EQ(pool->TakenCount(), 0u);
}

TEST_F(SpriteSprayerTest, FinishRunsWithoutAnArrivalActionAfterTheLastIcon) {
  int finishes = 0;
  Spray(7, nullptr, &finishes);
  Frames(5);
  EXPECT_EQ(finishes, 0);
  Frames(60);
  EXPECT_EQ(finishes, 1);
}

TEST_F(SpriteSprayerTest, TwoSpraysEachGetTheirOwnFinish) {
  int arrivalsA = 0, finishesA = 0, arrivalsB = 0, finishesB = 0;
  Spray(5, &arrivalsA, &finishesA);
  Frames(3);
  Spray(9, &arrivalsB, &finishesB);
  Frames(80);
  EXPECT_EQ(arrivalsA, 5);
  EXPECT_EQ(arrivalsB, 9);
  EXPECT_EQ(finishesA, 1);
  EXPECT_EQ(finishesB, 1);
}

TEST_F(SpriteSprayerTest, ClearMidSprayKillsArrivalsRunsTheFinishAndReturnsTheIcons) {
  int arrivals = 0, finishes = 0;
  Spray(10, &arrivals, &finishes);
  Frames(4);
  sprayer->Clear();
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(sprayer->IconsInFlight(), 0u);
  EXPECT_EQ(pool->TakenCount(), 0u);
  Frames(60);
  // No late arrival of the cleared spray, and no second finish.
  EXPECT_EQ(arrivals, 0);
  EXPECT_EQ(finishes, 1);

  // The sprayer goes on working after a clear.
  int later = 0, laterFinishes = 0;
  Spray(3, &later, &laterFinishes);
  Frames(60);
  EXPECT_EQ(later, 3);
  EXPECT_EQ(laterFinishes, 1);
}

TEST_F(SpriteSprayerTest, NothingToSprayStillFinishes) {
  int finishes = 0;
  Spray(0, nullptr, &finishes);
  EXPECT_EQ(finishes, 1);
}

}  // namespace
}  // namespace PresentationTests
