// The prestige screens on their own: the counter's batches, the level-up
// count's range, both presentations' taps, sprays that a world load clears or
// that never report, and the details window's level and Continue.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/prestige.h"
#include "engine/core/scene.h"
#include "engine/skeleton/skeleton_library.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "presentation/effects/sprite_sprayer.h"
#include "screens/hud/main_shell.h"
#include "screens/overlays/system_overlays.h"
#include "screens/prestige/level_up_screen.h"
#include "screens/prestige/prestige_details_window.h"
#include "screens/prestige/prestige_screens.h"
#include "screens/prestige/sub_counter_screen.h"
#include "screens/window_manager.h"
#include "toolkit/orr_format.h"
#include "tests/support/test_support.h"
#include "toolkit/object_pool.h"

namespace ScreensTests {
namespace {

using Scripts::UI::LevelUpScreen;
using Scripts::UI::PrestigeDetailsWindow;
using Scripts::UI::SubCounterBatches;
using Scripts::UI::SubCounterScreen;
namespace PrestigeScreens = Scripts::UI::PrestigeScreens;

// A file that cannot be opened leaves the text empty, and it goes to the parser as it is. The
// check is an EXPECT because gtest's ASSERT macros need a void function, so after a failed parse
// the caller still gets whatever the parser returned.
Engine::Skeletal::SkeletonDataPtr ReadSkeleton(const std::string& name) {
  std::ifstream in(std::string(VIDHOUSE_TEST_SOURCE_DIR) + "/content/packages/common/skeletons/" + name + ".json");
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto data = Engine::Skeletal::ReadSkeletonData(text.str(), name, {}, error);
  EXPECT_TRUE(data) << name << ": " << error;
  return data;
}

// Each case plays the presentation's whole sequence: take a batch of views away, then let that
// batch's icons arrive one by one. Ten batches of three icons make the thirty arrivals.
TEST(SubCounterBatchesTest, ViewsLeaveInTenBatchesAndSubscribersArriveInThirtyIcons) {
  struct Case {
    double Views;
    int32_t Previous, Next;
    std::vector<double> ViewsShown;  // after each batch
    // The gain and not the total: going from 35 to 42 ends on 7.
    double LastSubsShown;
  };
  const Case cases[] = {
      {1000, 0, 100, {900, 800, 700, 600, 500, 400, 300, 200, 100, 0}, 100},
      // A rest below 10 shows as 0: from the ninth batch of 9.5 on.
      {95, 0, 10, {85.5, 76, 66.5, 57, 47.5, 38, 28.5, 19, 0, 0}, 10},
      // 7 new subscribers: 30 steps of about 0.233 each.
      {1e6, 35, 42, {9e5, 8e5, 7e5, 6e5, 5e5, 4e5, 3e5, 2e5, 1e5, 0}, 7},
      {0, 10, 10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Views);
    SubCounterBatches batches(c.Previous, c.Next, c.Views);
    std::vector<double> shownSubs;
    // ViewsShown is indexed by batch, so each row of the table needs as many entries as there are
    // batches.
    for (int batch = 0; batch < SubCounterBatches::Batches; ++batch) {
      EXPECT_NEAR(batches.TakeBatch(), c.ViewsShown[static_cast<size_t>(batch)], 1e-6) << "batch " << batch;
      for (int icon = 0; icon < SubCounterBatches::IconsPerBatch; ++icon) shownSubs.push_back(batches.Arrive());
    }
    // This has to be an ASSERT, as back() on an empty vector below would be undefined.
    ASSERT_EQ(shownSubs.size(), 30u);
    // Compared exactly, although the share per icon is a fraction: the shown count is rounded to
    // whole subscribers, so thirty shares of 7/30 must end on 7 itself.
    EXPECT_EQ(shownSubs.back(), c.LastSubsShown);
    for (size_t i = 1; i < shownSubs.size(); ++i) {
      EXPECT_GE(shownSubs[i], shownSubs[i - 1]) << "the count only rises";
      // A share of 7/30 rounds up to 1, so the count may stand still or rise by one. For 100
      // subscribers the share is 3.33 and a rise of up to 4 is allowed. With no gain the limit is
      // 0 and the count may not move.
      EXPECT_LE(shownSubs[i] - shownSubs[i - 1], std::ceil(batches.SubsPerIcon())) << "by one icon's share";
    }
  }
  // Halves go to the even neighbour: 0.5 -> 0, 1.5 -> 2.
  SubCounterBatches halves(0, 15, 0);
  // 15 subscribers over 30 icons.
  EXPECT_NEAR(halves.SubsPerIcon(), 0.5, 1e-12);
  EXPECT_EQ(halves.Arrive(), 0);
  // The gathered sum is rounded, not the single share: 0.5, 1.0 and 1.5 show as 0, 1 and 2.
  // Rounding each share of 0.5 by itself would keep the count at 0 for ever.
  EXPECT_EQ(halves.Arrive(), 1);
  EXPECT_EQ(halves.Arrive(), 2);
}

TEST(LevelUpCounterTest, TheCountStaysBetweenTheTotals) {
  struct Case {
    float Y, Min, Max;
    int32_t Previous, Next;
    double Shown;
  };
  const Case cases[] = {
      {0, -200, 200, 10, 50, 30},       // half way up
      {-200, -200, 200, 10, 50, 10},    // at the bottom: the old total
      {200, -200, 200, 10, 50, 50},     // at the top: the new total
      {-500, -200, 200, 10, 50, 10},    // below the range
      {900, -200, 200, 10, 50, 50},     // above it
      {0, 100, 100, 10, 50, 50},        // equal bounds: the new total, not NaN
      {NAN, -200, 200, 10, 50, 10},     // no position yet
      {0, 200, -200, 10, 50, 30},       // a range set upside down still stays inside
  };
  for (const Case& c : cases) {
    // CounterValue is static and takes all it needs as arguments, so no window is built here. A
    // NaN result would fail the comparison below, since NaN equals nothing.
    const double shown = LevelUpScreen::CounterValue(c.Y, c.Min, c.Max, c.Previous, c.Next);
    EXPECT_DOUBLE_EQ(shown, c.Shown) << c.Y << " in " << c.Min << ".." << c.Max;
  }
}

// The last four characters are the tag; they get a '#' and the styling in front, and what comes
// before them stays unstyled. A name of four characters or fewer has nothing to split and comes
// back as it was.
TEST(NameFormattedTest, TheTagIsShownSmallAndGrey) {
  EXPECT_EQ(PrestigeScreens::NameFormatted(""), "");
  EXPECT_EQ(PrestigeScreens::NameFormatted("Ana1234"), "Ana<size=75%><color=#adadad>#1234");
  EXPECT_EQ(PrestigeScreens::NameFormatted("1234"), "1234") << "nothing before the tag";
  EXPECT_EQ(PrestigeScreens::NameFormatted("Zoé1234"), "Zoé<size=75%><color=#adadad>#1234");
  // Each of the last four characters takes two bytes in UTF-8. Counting back four bytes would cut
  // after the second of them and leave two on the name's side.
  EXPECT_EQ(PrestigeScreens::NameFormatted("Ab\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"),
            "Ab<size=75%><color=#adadad>#\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9")
      << "four characters, not four bytes";
}

// Sets up a world with an empty window layer. The tests call BuildWindows themselves, because some
// first need the effect services and some build the windows more than once.
class PrestigeScreensTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    FrameTime = 1.f / 30;
    // Screen, tweens and skeleton library are reached through static calls and outlive a single
    // test, so they are brought to a known state before anything is built on them.
    Engine::Screen::Reset();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    Engine::Skeletal::SkeletonLibrary::Clear();
    PrestigeScreens::Register();
    // The pool and the prestige sit on an object of their own, outside the world, so they stay
    // alive when a test destroys the window layer or the whole world.
    auto* services = Engine::SceneObject::Create("PrestigeServices");
    services->AddComponent<Scripts::Orrindale::ObjectPool>();
    prestige = services->AddComponent<Scripts::Prestige>();
    world = Engine::SceneObject::Create("ActiveWorld-Test");
    world->Rect.Stretch();
    world->AddComponent<Engine::Canvas>();
    manager = Scripts::UI::BuildWindowLayer(world);
  }
  void TearDown() override {
    Engine::Tweens::Clear();
    Engine::Skeletal::SkeletonLibrary::Clear();
    EngineTest::TearDown();
  }
  // Builds the windows, with or without the screens' animation data.
  void BuildWindows(bool withAnimations) {
    // Registered ahead of Build, so the data can be found by name from the moment the screens
    // exist.
    if (withAnimations) {
      Engine::Skeletal::SkeletonLibrary::Register("level_up_screen", ReadSkeleton("level_up_screen"));
      Engine::Skeletal::SkeletonLibrary::Register("avatar", ReadSkeleton("avatar"));
    }
    // The order matters: Build puts the screens under the manager's object, Initialize runs on the
    // filled layer, and GetWindow then looks them up.
    PrestigeScreens::Build(manager->GetSceneObject());
    manager->Initialize();
    levelUp = manager->GetWindow<LevelUpScreen>();
    counter = manager->GetWindow<SubCounterScreen>();
    details = manager->GetWindow<PrestigeDetailsWindow>();
    // A failed ASSERT leaves this helper alone; the calling test carries on after it.
    ASSERT_TRUE(levelUp && counter && details);
  }
  // Rounds up to whole frames, so at least the time asked for passes: 0.35 s at 30 frames a second
  // is 10.5 frames and runs 11.
  void Seconds(double seconds) { Frames(static_cast<int>(std::ceil(seconds / FrameTime))); }
  // Goes through the window manager and not straight to a screen, so the passing on of the tap is
  // tested too.
  void Tap() { manager->BackgroundClicked(); }
  static std::string Text(const Engine::Handle<Engine::TextLabel>& label) { return label->GetText(); }

  // Plain pointers into the scene. Once a test destroys the window layer, the manager and the
  // three screens must not be used until the layer and its windows are built again.
  Engine::SceneObject* world = nullptr;
  Scripts::UI::WindowManager* manager = nullptr;
  Scripts::Prestige* prestige = nullptr;
  LevelUpScreen* levelUp = nullptr;
  SubCounterScreen* counter = nullptr;
  PrestigeDetailsWindow* details = nullptr;
};

TEST_F(PrestigeScreensTest, TheLevelUpScreenCountsUpFlashesAndEndsOnTheTap) {
  for (bool withAnimations : {true, false}) {
    SCOPED_TRACE(withAnimations ? "with its animation" : "without its animation data");
    BuildWindows(withAnimations);
    prestige->CurrentPrestige = 3;
    int done = 0;
    PrestigeScreens::ShowLevelUp(10, 50, [&done] { ++done; });
    // One more than CurrentPrestige, 3 + 1.
    EXPECT_EQ(Text(levelUp->Level), "4") << "the level after the prestige";
    // Start values outside the possible range, so the first reading replaces both.
    double lowest = 1e9, highest = -1;
    // 80 frames are about 2.7 s. The label is read after every one of them, so a value out of
    // range for a single frame is caught. std::stod throws on text without a number, which would
    // also fail the test.
    for (int frame = 0; frame < 80; ++frame) {  // Part1 until just before the flash
      Frames(1);
      const double shown = std::stod(Text(levelUp->SubCount));
      lowest = std::min(lowest, shown);
      highest = std::max(highest, shown);
    }
    EXPECT_GE(lowest, 10);
    EXPECT_LE(highest, 50);
    if (withAnimations) {
      EXPECT_EQ(highest, 50) << "the counter reached the top";
    }
    // Together with the 80 frames about 6.7 s, after which the screen must have got as far as its
    // tap wait and stay there.
    Seconds(4);
    EXPECT_TRUE(levelUp->WhiteFlashRan());
    EXPECT_TRUE(levelUp->WaitingForTap());
    EXPECT_FLOAT_EQ(levelUp->LevelUpText->GetColor().a, 1);
    EXPECT_FLOAT_EQ(levelUp->FullScreenFade->GetColor().a, 0) << "the white has faded";
    EXPECT_EQ(done, 0) << "only a tap ends it";
    Tap();
    Seconds(0.5);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(levelUp->WhiteFlashRan()) << "cleared by the black fade";
    EXPECT_FALSE(levelUp->IsOpen) << "closed when done";
    // The next world brings new windows.
    Engine::Scene::Destroy(manager->GetSceneObject());
    Frames(1);
    // BuildWindows works on this pointer, and the old manager has just been destroyed.
    manager = Scripts::UI::BuildWindowLayer(world);
  }
}

TEST_F(PrestigeScreensTest, AnEarlyTapOnTheLevelUpScreenEndsItsTapWaitAtOnce) {
  BuildWindows(true);
  int done = 0;
  PrestigeScreens::ShowLevelUp(0, 100, [&done] { ++done; });
  Seconds(1);
  Tap();  // remembered
  // 7.5 s in all, later than the 6.7 s at which the test above still finds the screen waiting for
  // its tap.
  Seconds(6.5);
  EXPECT_EQ(done, 1) << "no second tap needed";
}

TEST_F(PrestigeScreensTest, TheCounterEndsOnTheTotalAndCloseOnlyAfterIt) {
  // Must come before the presentation starts, because it provides the sprayer the icons fly from.
  Scripts::UI::MainShell::EnsureEffectServices();
  BuildWindows(true);
  int done = 0;
  PrestigeScreens::ShowSubCounter(35, 200, 1e6, [&done] { ++done; });
  Seconds(0.5);
  EXPECT_EQ(Text(counter->SubsAwarded), "Subs Gained");
  // Unlike on the level-up screen, an early tap is dropped and not remembered: six seconds later
  // done is still 0 and the screen waits.
  Tap();  // during the batches: no effect
  Seconds(6);
  EXPECT_TRUE(counter->WaitingForTap());
  EXPECT_EQ(Text(counter->SubsAwarded), "Total Subs");
  // The end shows the total of 200 and not the gain of 165, which is why the caption has changed
  // as well.
  EXPECT_EQ(Text(counter->SubText), Scripts::Orrindale::Orr::FormatAmount(200));
  EXPECT_EQ(Text(counter->ViewText), Scripts::Orrindale::Orr::FormatAmount(0));
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(counter->IsOpen);
  Tap();
  // The callback comes within two frames of the tap, while the window gets a further second to
  // close.
  Frames(2);
  EXPECT_EQ(done, 1);
  Seconds(1);
  EXPECT_FALSE(counter->IsOpen);
  Tap();
  Seconds(1);
  EXPECT_EQ(done, 1) << "once";
}

// Three ways for the sprays to fail to report in the normal way. In each the counter must still
// reach its tap wait with the right total and call back once.
TEST_F(PrestigeScreensTest, TheCounterNeverWaitsForEverOnItsSprays) {
  enum class Spoiler { WorldLoadClears, SprayerGoes, NoSprayer };
  for (Spoiler spoiler : {Spoiler::WorldLoadClears, Spoiler::SprayerGoes, Spoiler::NoSprayer}) {
    SCOPED_TRACE(static_cast<int>(spoiler));
    if (spoiler != Spoiler::NoSprayer) Scripts::UI::MainShell::EnsureEffectServices();
    BuildWindows(false);
    int done = 0;
    PrestigeScreens::ShowSubCounter(0, 30, 5000, [&done] { ++done; });
    // Long enough for sprays to be in flight, as the ActiveSprays check confirms, and short enough
    // to disturb them before they land.
    Seconds(0.35);
    Scripts::SpriteSprayer* sprayer = Scripts::SpriteSprayer::Instance();
    if (spoiler == Spoiler::WorldLoadClears) {
      ASSERT_TRUE(sprayer);
      ASSERT_GT(counter->ActiveSprays(), 0);
      sprayer->Clear();
    } else if (spoiler == Spoiler::SprayerGoes) {
      ASSERT_TRUE(sprayer);
      Engine::Scene::Destroy(sprayer->GetSceneObject());  // its sprays never report
    }
    // The limit is the longest the counter waits for missing sprays; the three seconds on top
    // leave room for the rest of the presentation.
    Seconds(counter->SprayWaitLimit + 3);
    EXPECT_TRUE(counter->WaitingForTap());
    EXPECT_EQ(Text(counter->SubText), Scripts::Orrindale::Orr::FormatAmount(30));
    Tap();
    Frames(2);
    EXPECT_EQ(done, 1);
    // Looked up again, as the earlier pointer may belong to a destroyed object. The last pass
    // needs this clean-up: it expects no sprayer, and one left from the pass before would still
    // serve it.
    if (auto* s = Scripts::SpriteSprayer::Instance()) Engine::Scene::Destroy(s->GetSceneObject());
    Engine::Scene::Destroy(manager->GetSceneObject());
    Frames(1);
    manager = Scripts::UI::BuildWindowLayer(world);
  }
}

TEST_F(PrestigeScreensTest, AWorldTornDownMidPresentationDoesNotStrandThePrestige) {
  BuildWindows(false);
  int levelUpDone = 0, counterDone = 0;
  PrestigeScreens::ShowLevelUp(0, 10, [&levelUpDone] { ++levelUpDone; });
  Seconds(1);
  Engine::Scene::Destroy(manager->GetSceneObject());
  Frames(1);
  // The prestige waits for this callback, so a destroyed screen has to deliver it without any tap.
  EXPECT_EQ(levelUpDone, 1);
  // A world without the windows: each step goes on at once.
  manager = nullptr;
  Engine::Scene::Destroy(world);
  Frames(1);
  PrestigeScreens::ShowSubCounter(0, 10, 100, [&counterDone] { ++counterDone; });
  // No frame runs between the call and the check, so without a window the callback must come from
  // within ShowSubCounter itself.
  EXPECT_EQ(counterDone, 1);
}

TEST_F(PrestigeScreensTest, TheDetailsShowTheLevelAfterThePrestigeAndContinueRefusesWhenNotAllowed) {
  BuildWindows(false);
  prestige->CurrentPrestige = 4;
  // A marker text: if showing the window wrote to the pack label, even with nothing, the check
  // below would see it.
  details->PackText->SetText("kept");
  manager->ShowWindow(details, true);
  // Two more than CurrentPrestige, 4 + 2, where the level-up screen shows one more.
  EXPECT_EQ(Text(details->LevelText), "Level 6");
  EXPECT_EQ(Text(details->NewRank), "6");
  EXPECT_EQ(Text(details->PackText), "kept") << "no reward in the catalog: the pack stays as it was";
  EXPECT_FALSE(details->ContinueButton->Interactable) << "the goals do not allow a prestige";
  // Pressed from code although the button is not interactable, so the press itself must not start
  // a prestige.
  details->ContinueButton->Press();
  EXPECT_FALSE(prestige->PrestigeInProgress);
  Tap();
  Seconds(1);
  EXPECT_FALSE(details->IsOpen) << "a background tap closes it";
}

}  // namespace
}  // namespace ScreensTests
