// The cut-scene windows with the game's own scene timings: what each shows
// before and after its events, the freeze at the tap prompt, closing and
// the one-shot callbacks, and the queue of unlock cut-scenes.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/prestige.h"
#include "engine/core/scene.h"
#include "engine/skeleton/skeleton_library.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "screens/games/generators_panel.h"
#include "screens/cut_scenes/cut_scene_support.h"
#include "screens/cut_scenes/manager_upgrade.h"
#include "screens/cut_scenes/manager_validator.h"
#include "screens/cut_scenes/unlock_rooms_animation.h"
#include "screens/cut_scenes/unlock_animation.h"
#include "screens/cut_scenes/upgrade_game.h"
#include "screens/cut_scenes/vidling_upgrade_window.h"
#include "screens/window_manager.h"
#include "tests/core/production_fixture.h"
#include "tests/screens/window_test_scene.h"

namespace ScreensTests {
namespace {

using Scripts::ItemInstance;
using Scripts::ItemType;
using Scripts::UI::UnlockAnimation;
using Scripts::UI::UpgradeGame;
using Scripts::UI::VidlingUpgradeWindow;

// The scenes as the content package carries them (their art is not needed here).
void RegisterSceneSkeletons() {
  // The macro fixes the source directory at build time, so the scenes are read from the source
  // tree and not from a copied package.
  const std::filesystem::path dir = std::filesystem::path(VIDHOUSE_TEST_SOURCE_DIR) / "content/packages/common/skeletons";
  for (const char* name : {"upgrade_game_front", "upgrade_game_back", "vidling_upgrade", "unlock_animation", "vidling"}) {
    std::ifstream in(dir / (std::string(name) + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto data = Engine::Skeletal::ReadSkeletonData(text.str(), name, {}, error);
    // A file that cannot be opened gives empty text rather than an exception, so this check is
    // where it would be noticed. A failed ASSERT leaves the helper at once, and the names after it
    // are not registered.
    ASSERT_TRUE(data) << name << ": " << error;
    Engine::Skeletal::SkeletonLibrary::Register(name, data);
  }
}

bool HasPlaceholder(const std::string& text) {
  // Only these names are looked for. Braces around another word do not count, so a new placeholder
  // has to be added here to be checked.
  for (const char* name : {"{gen}", "{vidling}", "{affect}", "{mult}", "{icon}", "{currencyIcon}", "{viewMult}", "{timeMult}"})
    if (text.find(name) != std::string::npos) return true;
  return false;
}

// The fixture puts the cut-scene windows over a production world with two rooms. Tests start a
// scene on a window or raise an inventory event, move time with Step, tap through the manager, and
// compare texts, alphas and time scales. Time runs at 30 frames a second, so Step(30) is one
// second.
class CutSceneTest : public ProductionTest::ProductionWorld {
 protected:
  void SetUp() override {
    // Set before the base SetUp so that the world starts with this step; Step hands the same value
    // to the window manager.
    FrameTime = 1.f / 30;
    ProductionWorld::SetUp();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    RegisterSceneSkeletons();
    // The queue is static and outlives a world, so it is emptied here and in TearDown. An item
    // left in it could open a cut-scene in the next test.
    UnlockAnimation::Pending().clear();
    prestige = Engine::SceneObject::Create("Prestige")->AddComponent<Scripts::Prestige>();
    Load({{"gen_a"}, {"gen_b"}});
    windows = std::make_unique<WindowWorld>();
    upgradeGame = UpgradeGame::Build(windows->Layer);
    vidlingUpgrade = VidlingUpgradeWindow::Build(windows->Layer);
    unlock = UnlockAnimation::Build(windows->Layer);
    other = windows->Add<WindowB>("Other");
    // Runs once all the windows are built, including the plain one that only serves to stand open
    // in the way.
    windows->Manager->Initialize();
  }
  void TearDown() override {
    UnlockAnimation::Pending().clear();
    // The windows go before the skeleton library they draw from, and both before the production
    // world.
    windows.reset();
    Engine::Skeletal::SkeletonLibrary::Clear();
    ProductionWorld::TearDown();
  }
  Scripts::UI::WindowManager& Manager() { return *windows->Manager; }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      // The scene and the manager move on by the same time, one after the other, so waits kept by
      // either stay in step.
      Manager().UpdateWindowManager(FrameTime);
    }
  }
  // Steps until `done` holds; false after `maxFrames`.
  template <class F>
  bool StepUntil(F done, int maxFrames = 600) {
    // The condition is checked before each step, so one that already holds costs no time. The
    // check after the loop sees the result of the last step. The default of 600 frames is 20
    // seconds.
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  // Goes straight to the manager without pointer input, so unlike a real press it takes no frame.
  void Tap() { Manager().BackgroundClicked(); }
  // A vidling or gear item on gen_a whose revenue grows with the rank (or, with
  // money growth 1, only its production time).
  ItemInstance& Vidling(const std::string& id, int rank = 0, double moneyGrowth = 1.5, double timeGrowth = 1,
                        ItemType type = ItemType::Manager, int count = 1) {
    // This is a reference to the owned item, so the changes below reach the inventory. Tests that
    // store the result by value start their scene from a copy.
    ItemInstance& item = Own(type, id, "gen_a", 2.0, 1.0, rank, count);
    // Start and growth for money come first, then start and growth for time. Growth applies once
    // per rank: 2.0 with 1.5 gives 2x at rank 0 and 3x at rank 1.
    item.Definition.Multipliers = {{0, {2.0, moneyGrowth, 1.0, timeGrowth}}};
    item.Definition.DisplayName = "Name of " + id;
    item.Definition.SkinName = "vid_ben";
    return item;
  }

  Scripts::Prestige* prestige = nullptr;
  // Owns the window scene. The window pointers below lead into it and go stale when it is reset or
  // replaced.
  std::unique_ptr<WindowWorld> windows;
  UpgradeGame* upgradeGame = nullptr;
  VidlingUpgradeWindow* vidlingUpgrade = nullptr;
  UnlockAnimation* unlock = nullptr;
  WindowB* other = nullptr;
};

TEST_F(CutSceneTest, GameCutSceneCountsTheLevelUpFreezesAtThePromptAndClosesOnceAfterATap) {
  ItemInstance game = Vidling("biz_a", 2, 1.5, 1, ItemType::Business);
  int done = 0;
  Manager().ShowWindow<UpgradeGame>();
  upgradeGame->StartAnimation(game, nullptr, nullptr, nullptr, 3, [&done] { ++done; });
  // No frame has passed since StartAnimation, so it must write the old level and hide the pictures
  // itself; otherwise the last scene's state could flash up.
  EXPECT_EQ(upgradeGame->LevelNumber->GetText(), "2");
  EXPECT_EQ(upgradeGame->LevelNumber->GetAlpha(), 0.f);
  EXPECT_EQ(upgradeGame->TapToContinue->GetAlpha(), 0.f);
  EXPECT_FALSE(upgradeGame->Room->GetSceneObject()->ActiveSelf()) << "no room picture: no blank rectangle";
  EXPECT_FALSE(HasPlaceholder(upgradeGame->BannerText->GetText())) << upgradeGame->BannerText->GetText();
  EXPECT_NE(upgradeGame->BannerText->GetText().find("gen_a"), std::string::npos);
  EXPECT_FALSE(HasPlaceholder(upgradeGame->DetailsText->GetText())) << upgradeGame->DetailsText->GetText();

  // A tap before the prompt does nothing.
  Step(10);
  Tap();
  EXPECT_EQ(upgradeGame->Front->TimeScale, 1.f);
  EXPECT_FALSE(upgradeGame->CanClose);

  ASSERT_TRUE(StepUntil([&] { return upgradeGame->CanClose; }));
  EXPECT_EQ(upgradeGame->LevelNumber->GetText(), "3");
  EXPECT_NE(upgradeGame->DetailsText->GetText().find("<color=green>"), std::string::npos);
  EXPECT_FALSE(HasPlaceholder(upgradeGame->DetailsText->GetText()));
  // Frozen: however long the player waits, nothing moves on.
  Step(300);
  EXPECT_TRUE(upgradeGame->IsOpen);
  EXPECT_EQ(upgradeGame->Front->TimeScale, 0.f);
  EXPECT_EQ(upgradeGame->Back->TimeScale, 0.f);
  EXPECT_GT(upgradeGame->TapToContinue->GetAlpha(), 0.99f);
  EXPECT_GT(upgradeGame->LevelNumber->GetAlpha(), 0.99f);
  EXPECT_EQ(done, 0);

  Tap();
  // The tap does not close the window by itself. It sets time running again, and the window closes
  // when the rest of the scene has played.
  EXPECT_EQ(upgradeGame->Front->TimeScale, 1.f);
  ASSERT_TRUE(StepUntil([&] { return !upgradeGame->IsOpen; }));
  EXPECT_EQ(done, 1);
  upgradeGame->Hide();
  Step(30);
  EXPECT_EQ(done, 1) << "a second close runs nothing";
  EXPECT_FALSE(upgradeGame->OnDone);
}

// The line before the count reads the old multiplier, the one at the prompt the
// new one, with the digits the details window shows ("2x -> 2.5x").
TEST_F(CutSceneTest, TheMultiplierLineShowsTheNumbersAndNamesWhatTheRankChanged) {
  struct Case {
    double MoneyGrowth, TimeGrowth;
    const char* Before;
    const char* After;
    bool Hourglass;
  };
  const Case cases[] = {{1.25, 1, "2x", "2.5x", false},     // a start of 2 grown once by 1.25
                        {0.565, 1, "2x", "1.13x", false},   // digits past the first decimal
                        {1.5, 1, "2x", "3x", false},
                        {1, 0.8, "1x", "0.8x", true}};       // only the production time changed
  for (const Case& c : cases) {
    // The expected result is part of the id, so each case has an item of its own. Rank 1 is the
    // rank just reached: the first line shows rank 0 and the later one rank 1, for example 2 and 2
    // x 0.565 = 1.13.
    ItemInstance game = Vidling("biz_" + std::string(c.After), 1, c.MoneyGrowth, c.TimeGrowth, ItemType::Business);
    Manager().ShowWindow<UpgradeGame>();
    upgradeGame->StartAnimation(game, nullptr, nullptr, nullptr, 2, nullptr);
    // The hourglass belongs to the case with money growth 1, where the line reports the production
    // time instead: 1 before, 1 x 0.8 after.
    EXPECT_EQ(upgradeGame->Icon == "<sprite name=Hourglass>", c.Hourglass) << c.After;
    const std::string before = upgradeGame->DetailsText->GetText();
    // The leading space keeps a longer number such as 12x from passing as 2x.
    EXPECT_TRUE(before.ends_with(std::string(" ") + c.Before)) << before;
    EXPECT_NE(before.find(upgradeGame->Icon), std::string::npos) << before;
    ASSERT_TRUE(StepUntil([&] { return upgradeGame->CanClose; }));
    const std::string after = upgradeGame->DetailsText->GetText();
    EXPECT_NE(after.find(std::string("<color=green>") + c.After + "</color>"), std::string::npos) << after;
    // Closes from the frozen prompt without a tap. The second of steps lets the close finish
    // before the next case shows the same window.
    upgradeGame->Hide();
    Step(30);
  }
}

// A callback that starts the next cut-scene keeps the next one's callback.
TEST_F(CutSceneTest, OnDoneIsTakenBeforeItRunsSoItCanStartTheNextCutScene) {
  ItemInstance item = Vidling("vid_a", 2);
  std::vector<std::string> ran;
  auto second = [&] { ran.push_back("second"); };
  auto first = [&] {
    ran.push_back("first");
    Manager().ShowWindow<VidlingUpgradeWindow>();
    // This runs inside the first callback. If the window emptied its stored callback after the
    // call instead of before it, the one set here would be wiped and never run.
    vidlingUpgrade->StartAnimation(item, second);
  };
  Manager().ShowWindow<VidlingUpgradeWindow>();
  vidlingUpgrade->StartAnimation(item, first);
  vidlingUpgrade->Hide();
  Step(30);
  ASSERT_EQ(ran, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(vidlingUpgrade->IsOpen) << "the second cut-scene plays";
  EXPECT_TRUE(vidlingUpgrade->onDone);
  vidlingUpgrade->Hide();
  Step(30);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST_F(CutSceneTest, EachCutSceneStartsWithItsPicturesHiddenWhateverTheLastLeftBehind) {
  ItemInstance game = Vidling("biz_a", 1, 1.5, 1, ItemType::Business);
  Manager().ShowWindow<UpgradeGame>();
  upgradeGame->StartAnimation(game, nullptr, nullptr, nullptr, 2, nullptr);
  // A scene that faded the level in and never out, then closed.
  upgradeGame->HandleEvent("LevelNumberFade_START");
  upgradeGame->HandleEvent("ComputerFade_START");
  upgradeGame->HandleEvent("BannerTextFade_START");
  ASSERT_TRUE(upgradeGame->FadedIn());
  upgradeGame->Hide();
  Step(30);

  Manager().ShowWindow<UpgradeGame>();
  upgradeGame->StartAnimation(game, nullptr, nullptr, nullptr, 2, nullptr);
  // The same event fades in or out according to these flags. One left true would turn the first
  // fade of this scene into a fade out.
  EXPECT_FALSE(upgradeGame->FadedIn());
  EXPECT_FALSE(upgradeGame->BannerFadedIn());
  EXPECT_FALSE(upgradeGame->ComputerFadedIn());
  // Held still, so only this event fades anything.
  upgradeGame->Front->Freeze = true;
  upgradeGame->HandleEvent("LevelNumberFade_START");
  // Fifteen frames are half a second, enough for the fade to end.
  Step(15);
  EXPECT_GT(upgradeGame->LevelNumber->GetAlpha(), 0.99f) << "the first fade of the next scene fades in";
}

TEST_F(CutSceneTest, TheRayTurnsAndComesBackUnderAFullTurn) {
  using Scripts::UI::CutScenes::TurnRay;
  EXPECT_FLOAT_EQ(TurnRay(10, 35, 0.5f), 27.5f);
  // 359 + 35 x 0.1 = 362.5, which is past a full turn, so 360 comes off and 2.5 is left.
  EXPECT_FLOAT_EQ(TurnRay(359, 35, 0.1f), 2.5f);
  EXPECT_FLOAT_EQ(TurnRay(360, 0, 0.1f), 360.f) << "exactly a full turn is not past it";
  ItemInstance item = Vidling("vid_a", 1);
  Manager().ShowWindow<VidlingUpgradeWindow>();
  vidlingUpgrade->StartAnimation(item, nullptr);
  vidlingUpgrade->RayBone->SetRotation(355);
  // Called directly with half a second. The window turns its ray by 35 degrees a second, so 355 +
  // 17.5 = 372.5 comes back as 12.5.
  vidlingUpgrade->UpdateIfOpen(0.5f);
  EXPECT_FLOAT_EQ(vidlingUpgrade->RayBone->Rotation, 355 + 17.5f - 360);
}

TEST_F(CutSceneTest, VidlingCutSceneShowsTheOldLevelThenTheNewWithTheVidlingDancingInItsSkin) {
  // Ranked from 2 to 3: the rank has already risen when the scene starts.
  ItemInstance item = Vidling("vid_a", 3);
  int done = 0;
  Manager().ShowWindow<VidlingUpgradeWindow>();
  vidlingUpgrade->StartAnimation(item, [&done] { ++done; });
  // The level shown is the rank plus one, and the scene opens on the old one: rank 3 means 3 first
  // and 4 at the prompt.
  EXPECT_EQ(vidlingUpgrade->LevelText->GetText(), "3");
  EXPECT_EQ(vidlingUpgrade->Vidling->GetAlpha(), 0.f);
  ASSERT_TRUE(vidlingUpgrade->Vidling->IsValid());
  EXPECT_EQ(vidlingUpgrade->Vidling->GetSkeleton()->GetSkin()->Name(), "vid_ben");
  EXPECT_EQ(vidlingUpgrade->Vidling->GetAnimationState()->GetCurrent(0)->Name(), "Upgrade");
  EXPECT_TRUE(vidlingUpgrade->Vidling->GetAnimationState()->GetCurrent(0)->Loop);
  EXPECT_NE(vidlingUpgrade->BannerText->GetText().find("Name of vid_a"), std::string::npos);

  // Too early to count: the prompt must still come and freeze the scene after this tap.
  Tap();
  ASSERT_TRUE(StepUntil([&] { return vidlingUpgrade->CanClose; }));
  EXPECT_EQ(vidlingUpgrade->LevelText->GetText(), "4");
  EXPECT_GT(vidlingUpgrade->Vidling->GetAlpha(), 0.99f);
  EXPECT_EQ(vidlingUpgrade->Vidling->TimeScale, 0.f);
  Step(200);
  EXPECT_TRUE(vidlingUpgrade->IsOpen);
  Tap();
  ASSERT_TRUE(StepUntil([&] { return !vidlingUpgrade->IsOpen; }));
  EXPECT_EQ(done, 1);
}

TEST_F(CutSceneTest, OnlyTheFirstCardsOfAVidlingOrGearItemQueueAnUnlock) {
  // The last argument is the number held after the arrival. ItemAdded is told only how many came,
  // so the two together show whether any were there before.
  Vidling("vid_new", 0, 1.5, 1, ItemType::Manager, 1);
  Vidling("gear_new", 0, 1.5, 1, ItemType::Gear, 2);
  Vidling("vid_more", 0, 1.5, 1, ItemType::Manager, 3);
  Vidling("biz_new", 0, 1.5, 1, ItemType::Business, 1);
  struct Case {
    const char* Id;
    int Amount;
    bool Queued;
  };
  for (const Case& c : {Case{"nobody", 1, false}, Case{"vid_more", 1, false}, Case{"biz_new", 1, false},
                        Case{"gear_new", 2, true}, Case{"vid_new", 1, true}}) {
    UnlockAnimation::Pending().clear();
    // A first arrival is one where the number held equals the number that came: 2 of 2 for
    // gear_new, 1 of 1 for vid_new. With vid_more 3 are held after 1 came, nobody is not owned,
    // and biz_new is of a type that gets no unlock.
    unlock->ItemAdded(c.Id, c.Amount);
    // The item may still be waiting or may already have been taken for showing, so either counts
    // here. Two steps later the window itself must be open.
    EXPECT_EQ(!UnlockAnimation::Pending().empty() || unlock->IsOpen, c.Queued) << c.Id;
    Step(2);
    EXPECT_EQ(unlock->IsOpen, c.Queued) << c.Id;
    if (unlock->IsOpen) {
      unlock->Hide();
      Step(30);
    }
  }
}

TEST_F(CutSceneTest, TwoNewVidlingsInOneGrantPlayOneCutSceneEachInOrder) {
  Vidling("vid_a");
  Vidling("vid_b");
  // The events are raised by hand for items already owned. Both come before any step, so the
  // second has to wait in the queue while the first plays.
  inventory->ItemAddedToInventory.Invoke("vid_a", 1);
  inventory->ItemAddedToInventory.Invoke("vid_b", 1);
  std::vector<std::string> shown;
  for (int scene = 0; scene < 2; ++scene) {
    ASSERT_TRUE(StepUntil([&] { return unlock->IsOpen && unlock->CanClose; })) << scene;
    shown.push_back(unlock->CurrentItem());
    EXPECT_NE(unlock->BannerText->GetText().find("Name of " + unlock->CurrentItem()), std::string::npos);
    EXPECT_GT(unlock->TapToContinue->GetAlpha(), 0.f);
    Tap();
    ASSERT_TRUE(StepUntil([&] { return !unlock->IsOpen; })) << scene;
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"vid_a", "vid_b"}));
  // More than six seconds, so a scene that starts late would still be caught.
  Step(200);
  EXPECT_FALSE(unlock->IsOpen) << "no third cut-scene";
  EXPECT_TRUE(UnlockAnimation::Pending().empty());
}

TEST_F(CutSceneTest, ANewItemDuringAPrestigeOrAnOpenWindowWaitsReadyButInvisible) {
  Vidling("vid_a");
  // There are two separate reasons to wait, the prestige and the open window. They are lifted one
  // at a time below, to show that each holds the cut-scene back by itself.
  prestige->PrestigeInProgress = true;
  Manager().ShowWindow(other, false);
  inventory->ItemAddedToInventory.Invoke("vid_a", 1);
  Step(60);
  EXPECT_FALSE(unlock->IsOpen);
  // Ready in the scene, but it shows nothing and takes no taps.
  EXPECT_TRUE(unlock->GetSceneObject()->ActiveSelf());
  Engine::CanvasGroup* group = unlock->GroupComponent();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Alpha, 0.f);
  EXPECT_FALSE(group->Interactable);
  EXPECT_FALSE(group->BlocksRaycasts);

  prestige->PrestigeInProgress = false;
  Step(60);
  EXPECT_FALSE(unlock->IsOpen) << "a window is still open";
  other->Hide();
  ASSERT_TRUE(StepUntil([&] { return unlock->IsOpen; }));
  EXPECT_EQ(unlock->CurrentItem(), "vid_a");
}

TEST_F(CutSceneTest, ACardArrivingDuringACutSceneLeavesItVisible) {
  Vidling("vid_a");
  Vidling("vid_b");
  inventory->ItemAddedToInventory.Invoke("vid_a", 1);
  ASSERT_TRUE(StepUntil([&] { return unlock->IsOpen; }));
  // Lets the window come in fully. A waiting window is kept at alpha 0, and getting ready for
  // vid_b must not put the one on screen into that state.
  Step(20);
  inventory->ItemAddedToInventory.Invoke("vid_b", 1);
  Step(1);
  EXPECT_GT(unlock->GroupComponent()->Alpha, 0.99f);
  EXPECT_EQ(unlock->CurrentItem(), "vid_a");
}

// A prestige reloads the world: a first card that came just before plays in the next one.
TEST_F(CutSceneTest, ACardQueuedAsTheWorldGoesPlaysInTheNextWorld) {
  Vidling("vid_a");
  prestige->PrestigeInProgress = true;
  inventory->ItemAddedToInventory.Invoke("vid_a", 1);
  Step(5);
  // The clean-up runs while the prestige flag is still true, and that is what keeps the queue.
  // With the flag cleared first the item would be dropped, as in the next test.
  Manager().CleanUp();
  Engine::Scene::Destroy(windows->Root);
  Step(2);
  prestige->PrestigeInProgress = false;

  // Only the unlock window is built again, so the fixture's other window pointers must not be used
  // after this line.
  windows = std::make_unique<WindowWorld>();
  unlock = UnlockAnimation::Build(windows->Layer);
  windows->Manager->Initialize();
  ASSERT_TRUE(StepUntil([&] { return unlock->IsOpen; }));
  EXPECT_EQ(unlock->CurrentItem(), "vid_a");
}

TEST_F(CutSceneTest, AWorldThatEndsOutsideAPrestigeDropsTheQueue) {
  Vidling("vid_a");
  // The open window holds the item in the queue. Without it the cut-scene could take the item at
  // once, and the empty queue at the end would prove nothing.
  Manager().ShowWindow(other, false);
  inventory->ItemAddedToInventory.Invoke("vid_a", 1);
  ASSERT_FALSE(UnlockAnimation::Pending().empty());
  Manager().CleanUp();
  EXPECT_TRUE(UnlockAnimation::Pending().empty());
}

TEST_F(CutSceneTest, UnlockTextsUseTheNamesTheWindowFillsAndTheRightPicture) {
  ItemInstance& vidling = Vidling("vid_a");
  ItemInstance& gear = Vidling("gear_a", 0, 1.5, 1, ItemType::Gear);
  auto icon = std::make_shared<Engine::Sprite>();
  auto full = std::make_shared<Engine::Sprite>();
  // The second picture is the full one. The first and third are the same icon, so the checks below
  // tell full from icon but not those two apart.
  managers->Icons["vid_a"] = {icon, full, icon};
  managers->Icons["gear_a"] = {icon, full, icon};
  for (const ItemInstance* item : {&vidling, &gear}) {
    // The text is asked for with no window open. At rank 0 it has to show the plain start
    // multiplier, 2x.
    const std::string description = unlock->DescriptionFor(*item);
    EXPECT_FALSE(HasPlaceholder(description)) << description;
    EXPECT_NE(description.find("gen_a"), std::string::npos) << description;
    EXPECT_NE(description.find("2x"), std::string::npos) << description;
  }
  inventory->ItemAddedToInventory.Invoke("vid_a", 1);
  ASSERT_TRUE(StepUntil([&] { return unlock->IsOpen; }));
  EXPECT_EQ(unlock->UnlockedImage->SourceSprite, full) << "a vidling shows its full picture";
  EXPECT_FALSE(HasPlaceholder(unlock->BannerText->GetText()));
  unlock->Hide();
  Step(30);
  inventory->ItemAddedToInventory.Invoke("gear_a", 1);
  ASSERT_TRUE(StepUntil([&] { return unlock->IsOpen; }));
  EXPECT_EQ(unlock->UnlockedImage->SourceSprite, icon) << "gear shows its icon";
}

TEST_F(CutSceneTest, OnCompleteRunsOnceWhenTheUnlockSceneEnds) {
  int completed = 0;
  Manager().ShowWindow<UnlockAnimation>();
  unlock->OnComplete = [&completed] { ++completed; };
  // Called directly, with no queued item and no picture, so the callback is shown to depend on the
  // scene's end and not on the queue.
  unlock->Display("TestName", "DESCRIPTION", nullptr);
  EXPECT_EQ(unlock->BannerText->GetText().find("{vidling}"), std::string::npos);
  ASSERT_TRUE(StepUntil([&] { return unlock->CanClose; }));
  EXPECT_EQ(unlock->Base->TimeScale, 0.f);
  Tap();
  ASSERT_TRUE(StepUntil([&] { return !unlock->IsOpen; }));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(unlock->OnComplete);
}

TEST_F(CutSceneTest, TheSkinCheckNamesEveryVidlingWhoseSkinIsMissing) {
  Scripts::Configs::ItemDefinition known, unknown;
  known.Id = "vid_a";
  known.SkinName = "vid_ava";
  unknown.Id = "vid_z";
  unknown.SkinName = "vid_nobody";
  managers->AllManagers = {known, unknown};
  auto data = Engine::Skeletal::SkeletonLibrary::Find("vidling");
  // There is one message for each vidling without its skin, with the skin first and the id after
  // it. The vidling skeleton has vid_ava, so vid_a gives none.
  EXPECT_EQ(Scripts::ManagerValidator::Check(data.get()), (std::vector<std::string>{"No skin: vid_nobody, vid_z"}));
  EXPECT_EQ(Scripts::ManagerValidator::Check(nullptr).size(), 2u) << "no skeleton: every skin is missing";
}

TEST_F(CutSceneTest, TheRoomsAfterAnUnlockAreTheOpenedOnesTheItemBoosts) {
  Engine::SceneObject* canvas = Engine::SceneObject::Create("UI", root);
  canvas->Rect.Stretch();
  canvas->AddComponent<Engine::Canvas>();
  Engine::SceneObject* page = Engine::SceneObject::Create("GeneratorsPanel", canvas);
  page->Rect.Stretch();
  auto* panel = page->AddComponent<Scripts::UI::GeneratorsPanel>();
  panel->Initialize();
  // The level decides whether a room is open: gen_a at 1 is, gen_b at 0 is not.
  generators->ActiveGenerators.at(0).SaveData->Level = 1;
  generators->ActiveGenerators.at(1).SaveData->Level = 0;
  struct Case {
    const char* Affect;
    std::vector<std::string> Rooms;
  };
  // The word global reaches the open rooms, while a room's own id reaches that room if it is open,
  // so gen_b gives none. Upper and lower case count, which is why Global matches nothing.
  for (const Case& c : {Case{"global", {"gen_a"}}, Case{"gen_a", {"gen_a"}}, Case{"gen_b", {}}, Case{"Global", {}},
                        Case{"vid_other", {}}}) {
    ItemInstance item;
    item.Definition.AffectId = c.Affect;
    std::vector<std::string> rooms;
    for (const auto& gd : Scripts::UI::UnlockRooms::RoomsFor(*panel, item)) rooms.push_back(gd->ActiveGeneratorSlot->Id());
    EXPECT_EQ(rooms, c.Rooms) << c.Affect;
  }
  // With the second room open too, the same global item must now find both.
  generators->ActiveGenerators.at(1).SaveData->Level = 3;
  ItemInstance global;
  global.Definition.AffectId = "global";
  EXPECT_EQ(Scripts::UI::UnlockRooms::RoomsFor(*panel, global).size(), 2u);
}

TEST_F(CutSceneTest, TheOlderRankUpWindowWaitsForItsTextsThenATapClosesItOnce) {
  auto* older = Scripts::UI::ManagerUpgrade::Build(windows->Layer);
  // The older window was built after the fixture's own Initialize, so the manager is set up again
  // to take it in.
  windows->Manager->Initialize();
  EXPECT_FALSE(Scripts::UI::ManagerUpgrade::TestWindow()) << "no vidling owned";
  Vidling("vid_a", 2);
  ASSERT_TRUE(Scripts::UI::ManagerUpgrade::TestWindow());
  EXPECT_TRUE(older->IsOpen);
  EXPECT_FALSE(older->BG->Interactable) << "not before the texts show";
  ASSERT_TRUE(StepUntil([&] { return older->BG->Interactable; }));
  EXPECT_NE(older->ProductionIncrease->GetText().find("Name of vid_a increases"), std::string::npos);
  EXPECT_NE(older->ImprovementText->GetText().find("<sprite name=Arrow>"), std::string::npos);
  older->BG->OnClick.Invoke();
  // The second click comes before any frame has passed, while the window is already on its way
  // out, and must change nothing.
  older->BG->OnClick.Invoke();
  Step(30);
  EXPECT_FALSE(older->IsOpen);
}

}  // namespace
}  // namespace ScreensTests
