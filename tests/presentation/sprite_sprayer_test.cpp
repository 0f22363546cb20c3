/*
 * Checks how a sprayer flies pooled icons from one point to another and reports their landing. The
 * fixture builds an object pool, a canvas and an inactive icon template, and its helper starts a
 * spray with counters as the arrival and finish actions. The tests then step frames and compare
 * those counters with the sprayer's in-flight counts and the pool's taken count. However a spray
 * ends, by landing, by a clear or with nothing to fly, its finish must run exactly once.
 */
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
    // The template is only the pattern for the icons, so it stays inactive and does not show on
    // the canvas itself.
    templ->SetActive(false);
    sprayer = root->AddComponent<SpriteSprayer>();
    sprayer->DynamicCanvas = root;
    sprayer->SprayableSpriteTemplate = templ;
    sprayer->Initialize();
    // At 0.05 s a frame, Frames(60) is three seconds and Frames(120) is six.
    FrameTime = 0.05f;
  }
  // A null arrivals pointer passes an empty function, not a lambda that would write through null.
  // The finishes pointer has no such check and must be valid. Both counters must outlive the
  // flight.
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
  // The request for 45 is cut to 30 inside the call, so the count is already right before any
  // frame has run.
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
  // Five frames are 0.25 s, too short for the last icon to land, so a finish here would have come
  // early.
  Frames(5);
  EXPECT_EQ(finishes, 0);
  Frames(60);
  EXPECT_EQ(finishes, 1);
}

TEST_F(SpriteSprayerTest, TwoSpraysEachGetTheirOwnFinish) {
  int arrivalsA = 0, finishesA = 0, arrivalsB = 0, finishesB = 0;
  Spray(5, &arrivalsA, &finishesA);
  Frames(3);
  // The first spray is 0.15 s into its flight, so the two overlap and their counters would mix if
  // the sprayer kept only one set of actions.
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
  // Clear runs the finish before it returns, which is why no frame is stepped before these checks.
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

TEST_F(SpriteSprayerTest, ASprayStartedByAFinishRunsAndReturnsItsIcons) {
  // A finish action that starts the next spray (a reward that sprays its
  // currency once the cards have landed), alone and beside other sprays.
  struct Case {
    const char* What;
    int SpraysBeside;
  };
  for (const Case& c : {Case{"alone", 0}, Case{"beside another spray", 1}, Case{"beside many sprays", 6}}) {
    SCOPED_TRACE(c.What);
    int arrivals = 0, finishes = 0, chainedArrivals = 0, chainedFinishes = 0;
    sprayer->Spray(nullptr, 4, {100, 100}, {900, 1700}, [&] { ++arrivals; }, [&] {
      ++finishes;
      // This call starts a new spray while the sprayer is still finishing the old one, so its
      // bookkeeping must stand being changed at that moment.
      Spray(5, &chainedArrivals, &chainedFinishes);
    });
    // Sprays started later, so they are still flying when the first one finishes.
    int besideArrivals = 0, besideFinishes = 0;
    Frames(2);
    // With six beside, 4 + 18 + 5 = 27 icons fly at most, which stays below the 30 of the first
    // test.
    for (int i = 0; i < c.SpraysBeside; ++i) Spray(3, &besideArrivals, &besideFinishes);
    Frames(120);
    EXPECT_EQ(arrivals, 4);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(chainedArrivals, 5);
    EXPECT_EQ(chainedFinishes, 1);
    EXPECT_EQ(besideArrivals, 3 * c.SpraysBeside);
    EXPECT_EQ(besideFinishes, c.SpraysBeside);
    EXPECT_EQ(sprayer->SpraysInFlight(), 0u);
    EXPECT_EQ(pool->TakenCount(), 0u);
  }
}

TEST_F(SpriteSprayerTest, ASprayStartedByAClearedFinishStillRuns) {
  // A world load clears every spray; a finish that sprays again is a new spray.
  int finishes = 0, chainedArrivals = 0, chainedFinishes = 0;
  sprayer->Spray(nullptr, 4, {100, 100}, {900, 1700}, {}, [&] {
    ++finishes;
    Spray(5, &chainedArrivals, &chainedFinishes);
  });
  Frames(3);
  // The finish runs inside Clear and sprays five new icons. They must outlive that same Clear,
  // land and go back to the pool.
  sprayer->Clear();
  Frames(120);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(chainedArrivals, 5);
  EXPECT_EQ(chainedFinishes, 1);
  EXPECT_EQ(pool->TakenCount(), 0u);
}

TEST_F(SpriteSprayerTest, NothingToSprayStillFinishes) {
  int finishes = 0;
  Spray(0, nullptr, &finishes);
  // No frame is stepped, so with no icon to wait for the finish has to run inside Spray itself.
  EXPECT_EQ(finishes, 1);
}

}  // namespace
}  // namespace PresentationTests
