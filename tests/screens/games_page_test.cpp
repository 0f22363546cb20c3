/*
 * Runs the games page inside a production world and checks what its rooms show and do: prices,
 * purchases, milestones, celebrations, computers, reminders and clean-up. Tests write levels and
 * balances straight into the world, call Update so the page redraws from them, and then read the
 * rooms' widgets. Taps are made by calling the panel's own methods, so no input is simulated.
 * Whatever a page reads while it is built, such as skeletons, templates, owned cards or the
 * starting house, has to be set before Open. The skeleton library and the level purchase amount
 * are shared beyond one test and are put back afterwards.
 */
#include <gtest/gtest.h>

#include "engine/skeleton/skeleton_data.h"
#include "engine/skeleton/skeleton_library.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "screens/games/generators_panel.h"
#include "screens/games/milestones_crossed.h"
#include "screens/games/room_builder.h"
#include "tests/support/test_support.h"
#include "tests/screens/games_page_fixture.h"
#include "toolkit/orr_format.h"

namespace ScreensTests {
namespace {

using Scripts::UI::GeneratorDisplay;
using Scripts::UI::GeneratorsPanel;

class GamesPageTest : public ProductionTest::GamesPageWorld {
 protected:
  GeneratorsPanel& Open(const std::vector<ProductionTest::GeneratorSpec>& specs,
                        std::shared_ptr<const Engine::SceneObject> roomTemplate = nullptr) {
    return OpenPage(specs, std::move(roomTemplate));
  }
  // Expected prices go through the toolkit's formatter, so the tests look for the text a price
  // turns into and not for fixed digits.
  static std::string Price(double p) { return Scripts::Orrindale::Orr::FormatDouble(p, 4, 2, " ", false); }
};

TEST_F(GamesPageTest, FreshWorldShowsTheFirstRoomOpenAndTheRestLockedWithTheirPrices) {
  Open({{"gen_a"}, {"gen_b"}, {"gen_c"}});
  Slot(0).SaveData->Level = 1;
  Update();
  ASSERT_EQ(panel->Displays.size(), 3u);
  EXPECT_GT(Room(0).UnlockedContent->Alpha, 0.5f);
  EXPECT_EQ(Room(1).UnlockedContent->Alpha, 0.f);
  EXPECT_GT(Room(1).LockedGroup->Alpha, 0.5f);
  EXPECT_NE(Room(1).UnlockText->GetText().find(Price(Slot(1).GetLevelPurchaseData(1).Price)), std::string::npos);
  // The first generator is the lowest room.
  EXPECT_LT(Room(0).Parent->Rect.AnchoredPosition.y, Room(1).Parent->Rect.AnchoredPosition.y);
  EXPECT_TRUE(Room(0).RecordOn);
}

TEST_F(GamesPageTest, PriceTextFollowsEveryChangeOfItsFormattedFormEvenBelowOne) {
  // A cheap generator whose price climbs slowly, so one level changes the price by no more than 1.
  ProductionTest::GeneratorSpec cheap{"gen_a"};
  cheap.Mult = 1;
  cheap.Coefficient = 1.5;
  Open({cheap});
  Slot(0).SaveData->Level = 1;
  SetViews(1000);
  Update();
  const std::string before = Room(0).UpgradeCost->GetText();
  const double oldPrice = Slot(0).GetLevelPurchaseData().Price;
  panel->UpgradeTapped(Room(0));
  Update();
  const double newPrice = Slot(0).GetLevelPurchaseData().Price;
  // These two checks keep the case meaningful: the price moves by at most 1, yet its formatted
  // text differs. A page that redrew the text only on larger changes would fail below.
  ASSERT_LE(std::abs(newPrice - oldPrice), 1.0);
  ASSERT_NE(Price(newPrice), Price(oldPrice));
  EXPECT_NE(Room(0).UpgradeCost->GetText(), before);
  EXPECT_NE(Room(0).UpgradeCost->GetText().find(Price(newPrice)), std::string::npos);
}

TEST_F(GamesPageTest, UnlockDoubleTapBuysOneLevelAndTooLittleBalanceGrantsNothing) {
  Open({{"gen_a"}, {"gen_b"}});
  Slot(0).SaveData->Level = 1;
  // With nothing to spend, the tap must also leave UnlockInProgress false, or the room would
  // refuse the later tap that can be paid.
  SetViews(0);
  Update();
  panel->UnlockTapped(Room(1));
  Update(5);
  EXPECT_EQ(Slot(1).SaveData->Level, 0u);
  EXPECT_EQ(panel->CardGrants, 0);
  EXPECT_FALSE(Room(1).UnlockInProgress);

  SetViews(1e6);
  Update();
  // Two taps land before any frame runs and a third comes after the purchase. The balance could
  // pay for more, but the level must end at 1.
  panel->UnlockTapped(Room(1));
  panel->UnlockTapped(Room(1));
  Update(5);
  panel->UnlockTapped(Room(1));
  Update(5);
  EXPECT_EQ(Slot(1).SaveData->Level, 1u);
  EXPECT_GT(Room(1).UnlockedContent->Alpha, 0.5f);
}

TEST_F(GamesPageTest, EveryMilestoneCrossedInOnePurchaseCounts) {
  Open({{"gen_a", 1, 1, 1.0, 1, 0, {{10, 2.0}, {25, 4.0}, {50, 8.0}}}});
  worlds->ActiveWorldConfig->MilestoneReward = "milestone_bundle";
  Slot(0).SaveData->Level = 1;
  SetViews(1e9);
  Update();
  Scripts::Generators::SetLevelPurchaseAmount(-1);
  // "Max" buys far past two milestones at once.
  Slot(0).PurchaseLevels(30);
  EXPECT_EQ(panel->MilestoneGrants, 2);
  // From 31 to 32 no milestone is crossed, so the count stays.
  Slot(0).PurchaseLevels(1);
  EXPECT_EQ(panel->MilestoneGrants, 2);
  // The purchase amount is static and would carry over into later tests.
  Scripts::Generators::SetLevelPurchaseAmount(1);
}

TEST_F(GamesPageTest, StatUpWithoutItsEventsEndsOnTheTimeOutAndGivesTheRoomBack) {
  Open({{"gen_a"}, {"gen_b"}});
  Slot(0).SaveData->Level = 1;
  panel->PlayStatUp = [](GeneratorDisplay&) {};  // a track that never fires its moments
  // Two rooms celebrate at once and each holds its own pause on the scroll. The view may move
  // again only when the count is back at 0, not when the first of them ends.
  panel->StartRoutine(panel->LevelUpAnimation(&Room(0), 1, 2, {}, {}, false, true));
  panel->StartRoutine(panel->LevelUpAnimation(&Room(1), 0, 3, {}, {}, true, true));
  Update(3);
  EXPECT_EQ(panel->ScrollPauseCount(), 2);
  EXPECT_FALSE(panel->ScrollView->Vertical);
  Update(static_cast<int>(GeneratorsPanel::StatUpTimeout / FrameTime) + 5);
  EXPECT_EQ(panel->ScrollPauseCount(), 0);
  EXPECT_TRUE(panel->ScrollView->Vertical);
  EXPECT_FALSE(panel->MilestoneAnimationRunning("gen_a"));
  EXPECT_EQ(panel->StatUpsFinished, 2);
  // This celebration started from a multiplier of 0, which has no ratio to show, so the text falls
  // back to x1.
  EXPECT_EQ(Room(1).StatText->GetText(), "x1");
}

// A stat-up skeleton of 1 s; `events` are its named moments.
Engine::Skeletal::SkeletonDataPtr StatUp(const std::string& events) {
  // The smallest skeleton that loads: one bone and no pictures. The outer Events list declares the
  // names, while `events` fills the animation's timed list; an empty string leaves that list empty
  // but still valid JSON.
  const std::string json = R"({"Bones": [{"Name": "root"}], "Slots": [], "Skins": [{"Name": "default", "Attachments": []}],
    "Events": [{"Name": "StatUpAppear"}, {"Name": "TextFade"}, {"Name": "TextDisappear"}],
    "Animations": [{"Name": "animation", "Duration": 1, "Events": [)" + events + "]}]}";
  std::string error;
  auto data = Engine::Skeletal::ReadSkeletonData(json, "statup", {}, error);
  EXPECT_TRUE(data) << error;
  return data;
}

std::string StatUpCaseName(const ::testing::TestParamInfo<std::string>& info) {
  // Picked by position, so the order must match the Values in the instantiation below. The
  // parameters themselves are JSON, whose characters gtest does not accept in test names.
  const char* const names[] = {"EveryMoment", "NoMomentsTheTracksEnd", "TheLastMomentMissing"};
  return names[info.index];
}

class GamesPageStatUpTest : public GamesPageTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void TearDown() override {
    // The library is global, so the skeleton registered by a case is dropped before the next test
    // builds its rooms.
    Engine::Skeletal::SkeletonLibrary::Clear();
    GamesPageTest::TearDown();
  }
};

TEST_P(GamesPageStatUpTest, TheSkeletonsMomentsOrItsEndFinishTheCelebrationBeforeTheTimeOut) {
  // Registered before Open, because the room looks its skeleton up as it is built.
  Engine::Skeletal::SkeletonLibrary::Register("statup", StatUp(GetParam()));
  Open({{"gen_a"}});
  Slot(0).SaveData->Level = 1;
  ASSERT_TRUE(Room(0).StatUpSkeleton && Room(0).StatUpSkeleton->IsValid());
  panel->StartRoutine(panel->LevelUpAnimation(&Room(0), 1, 2, {}, {}, false, true));
  Update(3);
  EXPECT_TRUE(Room(0).StatUpSkeleton->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(panel->StatUpsFinished, 0);
  // Well inside the time-out: the skeleton's own timing ended it.
  Update(static_cast<int>(1.5 / FrameTime));
  EXPECT_EQ(panel->StatUpsFinished, 1);
  EXPECT_FALSE(panel->MilestoneAnimationRunning("gen_a"));
  EXPECT_EQ(panel->ScrollPauseCount(), 0);
  EXPECT_FALSE(Room(0).StatUpSkeleton->GetSceneObject()->ActiveSelf());
}

// Only the first case has TextDisappear, the last moment. The other two have to be finished by the
// end of the track.
INSTANTIATE_TEST_SUITE_P(
    Moments, GamesPageStatUpTest,
    ::testing::Values(std::string(R"({"Time": 0.2, "Name": "StatUpAppear"}, {"Time": 0.5, "Name": "TextFade"},
                                     {"Time": 0.8, "Name": "TextDisappear"})"),
                      std::string(),  // no moments: the track's end finishes it
                      std::string(R"({"Time": 0.2, "Name": "StatUpAppear"}, {"Time": 0.5, "Name": "TextFade"})")),
    StatUpCaseName);

TEST_F(GamesPageTest, AMissingHouseIsLoggedAndThePageKeepsItsOwnPictures) {
  // Set before Open, so the page looks for this house as it is built. The lookup fails, but the
  // name is still saved.
  config->Worlds[0].StartingHouse = "NoSuchHouse";
  Open({{"gen_a"}, {"gen_b"}});
  EXPECT_EQ(panel->House, nullptr);
  ASSERT_EQ(panel->Displays.size(), 2u);
  EXPECT_TRUE(Room(0).Walls->SourceSprite);
  // The player's house for this world is recorded as the starting one.
  EXPECT_EQ(Scripts::SaveGame::GlobalData->WorldToHouse["main"], "NoSuchHouse");
}

TEST_F(GamesPageTest, PauseReminderOnlyWhenARoomCanAutomateAndCancelledOnResume) {
  Open({{"gen_a"}});
  Slot(0).SaveData->Level = 1;
  SetViews(0);
  Update();
  panel->OnApplicationPause(true);
  EXPECT_FALSE(panel->ReminderPending());
  // The world is already loaded, so the manager is set in the slot's own definition as well as in
  // the row.
  rows[0].AutomatingManager = "editor";
  Slot(0).PrestigeSlotDefinition.AutomatingManager = "editor";
  Own(Scripts::ItemType::Manager, "editor", "gen_a", 1);
  SetViews(1e6);
  Update();
  // Confirms the room can now be automated, so the pending reminder below has its reason.
  EXPECT_TRUE(Room(0).CanAutomate);
  panel->OnApplicationPause(true);
  EXPECT_TRUE(panel->ReminderPending());
  panel->OnApplicationPause(false);
  EXPECT_FALSE(panel->ReminderPending());
}

TEST_F(GamesPageTest, CleanUpKillsTheEndlessTweensByTarget) {
  Open({{"gen_a"}, {"gen_b"}});
  Slot(0).SaveData->Level = 1;
  Slot(1).SaveData->Level = 1;
  Update(2);
  // The tween must be running first; otherwise the checks after the clean-up would pass with
  // nothing to kill.
  ASSERT_TRUE(Engine::Tweens::IsTweening(panel->VIPMachine->GetSceneObject()));
  panel->CleanUp();
  EXPECT_FALSE(Engine::Tweens::IsTweening(panel->VIPMachine->GetSceneObject()));
  for (auto& gd : panel->Displays) EXPECT_FALSE(Engine::Tweens::IsTweening(gd->AutomateButton->GetSceneObject()));
}

TEST_F(GamesPageTest, ShortCyclesShowAFullBarOnceRunning) {
  ProductionTest::GeneratorSpec fast{"gen_a"};
  fast.ProductionTime = 0.2f;
  Open({fast});
  Slot(0).SaveData->Level = 1;
  Update();
  EXPECT_EQ(Room(0).CurrentComputer.GenerationProgressFill->FillAmount, 0.f);
  panel->RecordTapped(Room(0));
  // Just into the cycle, where a bar drawn in proportion would still be nearly empty.
  Slot(0).SaveData->ProductionProgress = 0.01;
  // Refreshes the page without running a frame, so the progress stays exactly as written above.
  panel->UpdateDisplay(0);
  EXPECT_EQ(Room(0).CurrentComputer.GenerationProgressFill->FillAmount, 1.f);
  EXPECT_EQ(Room(0).ProgressState->GetText(), "Creating Video");
}

TEST(MilestonesCrossed, LevelsInTheHalfOpenRange) {
  const std::vector<std::pair<uint32_t, double>> list = {{10, 2}, {25, 4}, {50, 8}};
  struct Case {
    uint32_t from, to;
    std::vector<uint32_t> expected;
  } cases[] = {{1, 9, {}}, {9, 10, {10}}, {10, 24, {}}, {1, 60, {10, 25, 50}}, {25, 25, {}}, {30, 20, {}}};
  for (const Case& c : cases)
    EXPECT_EQ(Scripts::UI::MilestonesCrossed(list, c.from, c.to), c.expected) << c.from << "->" << c.to;
}

TEST(MilestonesCrossed, MultiplierTextNeverShowsInfinity) {
  EXPECT_EQ(Scripts::UI::MultiplierText(2, 3), "x1.5");
  // From 0 the ratio 5 / 0 would be infinite, so the text is x1.
  EXPECT_EQ(Scripts::UI::MultiplierText(0, 5), "x1");
  EXPECT_EQ(Scripts::UI::MultiplierText(1, 4), "x4");
  EXPECT_EQ(Scripts::UI::MultiplierText(2, 5), "x2.5") << "the cut-scenes' and details window's digits";
}

TEST_F(GamesPageTest, ComputersComeFromTheTemplatesModelsByTheCardsRank) {
  std::shared_ptr<Engine::SceneObject> roomTemplate = Scripts::UI::RoomBuilder::BuildRoomTemplate();
  // A template of two models: ranks above the last use the last.
  Engine::Scene::DestroyImmediate(roomTemplate->Find("Models/Computer3"));
  Engine::Scene::DestroyImmediate(roomTemplate->Find("Models/Computer2"));
  // Rank 5 lies above the last remaining model, Computer1, so gen_b gets that one. gen_a has no
  // card and gets Computer0.
  Own(Scripts::ItemType::Business, "card_b", "gen_b", 1, 1, /*rank=*/5);
  Open({{"gen_a"}, {"gen_b"}}, roomTemplate);
  ASSERT_EQ(panel->Computers.size(), 2u);
  EXPECT_EQ(Room(0).CurrentComputer.Root->Name(), "Computer0");
  EXPECT_EQ(Room(1).CurrentComputer.Root->Name(), "Computer1");
  // The models stay out of the rooms; each room holds only its own computer.
  EXPECT_EQ(Room(0).Parent->FindChild("Models"), nullptr);
  EXPECT_EQ(Room(0).ComputerParent->FindChild("Computer1"), nullptr);

  // A rank-up swaps the model; the page binds the new one.
  inventory->PlayerBusinessInventory.clear();
  Own(Scripts::ItemType::Business, "card_a", "gen_a", 1, 1, /*rank=*/1);
  panel->RefreshGeneratorComputer("gen_a");
  EXPECT_EQ(Room(0).CurrentComputer.Root->Name(), "Computer1");
  // The fill has to belong to the new model; a handle left on the old computer would draw nothing
  // in the room.
  EXPECT_TRUE(Room(0).CurrentComputer.GenerationProgressFill->GetSceneObject()->IsChildOf(
      Room(0).CurrentComputer.Root.Get()));
}

TEST_F(GamesPageTest, ARoomTemplateLackingWidgetsWarnsOnceForEachAndTheRoomsStillWork) {
  std::shared_ptr<Engine::SceneObject> roomTemplate = Scripts::UI::RoomBuilder::BuildRoomTemplate();
  Engine::Scene::DestroyImmediate(roomTemplate->Find("UnlockedContent/UpgradeButton/UpgradeCost"));
  Engine::Scene::DestroyImmediate(roomTemplate->Find("StatUpText"));
  Engine::Scene::DestroyImmediate(roomTemplate->Find("Models/Computer0/Screen/Ring"));
  Engine::Scene::DestroyImmediate(roomTemplate->Find("Models/MilestoneCard"));
  // Capturing starts before Open, since the warnings come while the rooms are built.
  TestSupport::LogCapture log;
  Open({{"gen_a"}, {"gen_b"}, {"gen_c"}}, roomTemplate);
  EXPECT_EQ(log.Count("has no UnlockedContent/UpgradeButton/UpgradeCost (TextLabel)"), 1u);
  EXPECT_EQ(log.Count("has no StatUpText (CanvasGroup)"), 1u);
  // StatText is a child of the StatUpText removed above, so that one removal gives two warnings.
  // Three rooms share the template, yet each warning comes once.
  EXPECT_EQ(log.Count("has no StatUpText/StatText (TextLabel)"), 1u);
  EXPECT_EQ(log.Count("no milestone card"), 1u);
  EXPECT_EQ(log.Count("Computer0 has no Screen/Ring/GenerationProgressFill (Image)"), 1u);
  // This world has no house package; nothing else may go wrong.
  auto otherErrors = [&] {
    size_t n = 0;
    // Adds 1 for each error that is not about the house. The zero expected below also shows that
    // the missing widgets are not logged as errors.
    for (const std::string& e : log.Errors()) n += e.find("Could not find house") == std::string::npos;
    return n;
  };
  EXPECT_EQ(otherErrors(), 0u);

  // The stand-ins never show.
  ASSERT_TRUE(Room(0).UpgradeCost);
  EXPECT_FALSE(Room(0).UpgradeCost->GetSceneObject()->ActiveInHierarchy());
  ASSERT_TRUE(Room(0).CurrentComputer.GenerationProgressFill);
  EXPECT_FALSE(Room(0).CurrentComputer.GenerationProgressFill->GetSceneObject()->ActiveInHierarchy());

  // What is there still works: buy, record, a cycle, unlock.
  Slot(0).SaveData->Level = 1;
  SetViews(1e6);
  Update(2);
  panel->UpgradeTapped(Room(0));
  EXPECT_EQ(Slot(0).SaveData->Level, 2u);
  panel->RecordTapped(Room(0));
  Update(90);
  panel->UnlockTapped(Room(1));
  Update(30);
  EXPECT_EQ(Slot(1).SaveData->Level, 1u);
  EXPECT_EQ(otherErrors(), 0u);
}

}  // namespace
}  // namespace ScreensTests
