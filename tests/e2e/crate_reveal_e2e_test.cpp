// The reward windows in the real game against the local backend: a crate
// that idles until its rewards come, cards counting, the overview grid, the
// confirm dialog in its uses and the purchase blocker, with pictures written
// to the build folder; and a mission's crate from collection to close.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <typeinfo>
#include "core/reward_presentation.h"

#include <gtest/gtest.h>

#include "backend/game_settings.h"
#include "core/catalog.h"
#include "core/economy.h"
#include "core/prestige.h"
#include "core/prestige_status.h"
#include "engine/core/player_prefs.h"
#include "core/gacha.h"
#include "core/inventory.h"
#include "core/rewards.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "engine/ui/input.h"
#include "meta/mission_ui.h"
#include "meta/missions.h"
#include "screens/crate_reveal/confirm_purchase.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/crate_reveal/purchase_blocker.h"
#include "screens/window_manager.h"
#include "tests/e2e/game_harness.h"
#include "tests/e2e/picture_checks.h"
#include "tests/e2e/prestige_steps.h"

namespace {

using Scripts::CrateReveal::CrateRevealer;
using Stage = CrateRevealer::Stage;

// Drives the reward windows of a booted game by handing grants to Gacha, collecting goals through
// the mission list, or running a prestige, and then reads the state of the reveal and the confirm
// dialog as frames pass. The fixture boots the game, looks up the windows and installs headless
// input so that taps can be placed on the screen. Tests step until a stage or a server answer
// arrives and use TapUntilClosed to finish a reveal. Window pointers belong to the current world,
// so the prestige test has to fetch them again after the world is rebuilt. Picture gives the path
// of a saved image in the build folder.
std::filesystem::path Picture(const char* name) { return std::filesystem::path(VIDHOUSE_TEST_BUILD_DIR) / name; }

class CrateRevealE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<E2E::GameSession>(data.Path());
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
    // pointers below without checking them again.
    ASSERT_TRUE(session->ReachMainWorld());
    // Two and a half seconds of frames let the freshly loaded world settle before a test opens
    // windows.
    session->Frames(150);
    input = Engine::Input::UseHeadless();
    manager = Scripts::UI::WindowManager::Instance();
    ASSERT_NE(manager, nullptr);
    revealer = manager->GetWindow<CrateRevealer>();
    ASSERT_NE(revealer, nullptr);
    gacha = Scripts::Gacha::Instance();
    catalog = Scripts::Catalog::Instance();
    ASSERT_TRUE(gacha && catalog);
  }
  void TearDown() override {
    // The input source is set for the whole process, so it is taken out here and the next test
    // does not inherit it.
    Engine::Input::SetSource(nullptr);
    session.reset();
  }
  void Save(const char* name) {
    // A picture that cannot be saved fails the test but lets the remaining steps run.
    EXPECT_TRUE(E2E::SavePicture(Picture(name)));
  }
  void Tap() { session->TapAt(*input, {540, 300}); }
  // Taps every few frames until the reveal closes (or `stop` holds).
  bool TapUntilClosed(const std::function<bool()>& stop = {}) {
    // The loop is bounded at 200 rounds of 10 frames, about 33 seconds, so a reveal that hangs
    // gives false instead of blocking the run. True means either that `stop` held, with the window
    // still open, or that the reveal has closed; a caller that needs to know which must look at
    // the stage. With no window open the loop ends at once.
    for (int i = 0; i < 200 && revealer->IsOpen; ++i) {
      if (stop && stop()) return true;
      session->Frames(10);
      Tap();
    }
    session->Frames(30);
    return !revealer->IsOpen;
  }
  // at() throws for an unknown id, which is why the crate test first checks that the catalog has
  // it. The result refers to the catalog's own entry and is not a copy.
  const Backend::CatalogItem& Item(const std::string& id) { return catalog->CatalogItems.at(id); }

  // Declared before the session, so the folder would outlive it even without the explicit reset in
  // TearDown.
  TestSupport::TempDir data;
  std::unique_ptr<E2E::GameSession> session;
  std::shared_ptr<Engine::HeadlessInput> input;
  Scripts::UI::WindowManager* manager = nullptr;
  CrateRevealer* revealer = nullptr;
  Scripts::Gacha* gacha = nullptr;
  Scripts::Catalog* catalog = nullptr;
};

TEST_F(CrateRevealE2ETest, ABoughtCrateIdlesUntilItsGrantThenGoesOnWithoutASecondEntrance) {
  ASSERT_TRUE(catalog->CatalogItems.count("LegendaryCrate"));
  // The purchase starts the crate before the server answers.
  gacha->StartRewardAnimation(&Item("LegendaryCrate"));
  // No grant has been made yet, so after these frames the crate can only be waiting.
  session->Frames(40);
  EXPECT_EQ(revealer->CurrentStage(), Stage::Idling);
  EXPECT_EQ(revealer->CrateAnimator->CurrentAnimation(), "IdleLoop");
  Save("reveal_crate_idle.png");

  // This plays the part of the server's answer: the grant must be taken up by the crate that is
  // already on screen.
  gacha->LocalGrantBundleItemToPlayer(Item("LegendaryCrate"), 7, "test", Scripts::PurchaseDisplayFlags::Bundle());
  session->Frames(2);
  EXPECT_NE(revealer->CurrentStage(), Stage::Entering) << "no second entrance";
  // Either stage is accepted, because which one comes first depends on what the crate contained.
  ASSERT_TRUE(session->StepUntil([&] { return revealer->CurrentStage() == Stage::Currencies ||
                                              revealer->CurrentStage() == Stage::Items; }, 400));
  session->Frames(50);  // into the count-up
  Save("reveal_card_counting.png");
  const std::string midCount = revealer->Amount->GetText();
  // Tapping stops at the overview, since more taps would close it before the grid is filled and
  // the picture taken.
  EXPECT_TRUE(TapUntilClosed([&] { return revealer->CurrentStage() == Stage::Overview; }));
  session->Frames(150);  // every card in the grid
  Save("reveal_overview.png");
  EXPECT_GT(revealer->CardSummary->ChildCount(), 1);
  EXPECT_TRUE(TapUntilClosed());
  // A flag left set after the window closed would make the game believe that a reveal is still
  // running.
  EXPECT_FALSE(gacha->AnimationInProgress);
  EXPECT_TRUE(revealer->PrestigeDropDone);
  (void)midCount;
}

TEST_F(CrateRevealE2ETest, ASinglyRevealedCardAndSilentFlagsShowNoCrate) {
  // The same 5 HA are granted twice in this test and only the display flags differ, so they alone
  // decide whether the window opens.
  gacha->GrantItems({}, {{"HA", 5}}, nullptr, "test", Scripts::PurchaseDisplayFlags::Currency(), nullptr);
  session->Frames(5);
  EXPECT_FALSE(revealer->IsOpen) << "currency packs spray without the window";
  gacha->GrantItems({}, {{"HA", 5}}, nullptr, "test", Scripts::PurchaseDisplayFlags::SingleItem(), nullptr);
  session->Frames(5);
  EXPECT_TRUE(revealer->IsOpen);
  EXPECT_NE(revealer->CurrentStage(), Stage::Opening);
  EXPECT_TRUE(TapUntilClosed());
}

TEST_F(CrateRevealE2ETest, DialogAndBlockerPictures) {
  auto* dialog = manager->GetWindow<ConfirmPurchase>();
  auto* blocker = manager->GetWindow<Scripts::UI::PurchaseBlocker>();
  ASSERT_TRUE(dialog && blocker);
  auto reward = Rewards::GetRewards("LegendaryCrate");
  ASSERT_TRUE(reward);
  dialog->Show(true);
  auto crate = gacha->GetCrateDefinition(std::string("LegendaryCrate"));
  // A crate without a definition is allowed here and simply gives the dialog no picture.
  dialog->SetBundleData(*reward, crate ? crate->CrateImage : nullptr, "Legendary Crate", "$9.99", [] {});
  session->Frames(30);
  EXPECT_FALSE(dialog->ActiveRewards.empty());
  Save("dialog_bundle.png");
  dialog->Hide();
  session->Frames(30);

  auto* missions = Scripts::Missions::Instance();
  ASSERT_TRUE(missions && !missions->ActiveMissions.empty());
  Scripts::MissionPtr mission = missions->ActiveMissions.front();
  // The dialog gets a function that reads this variable by reference, not a fixed number. For a
  // goal of 100 it first reads 40, and after the assignment below it reads 100 without
  // SetMissionData being called again.
  double progress = mission->AmountRequired() * 0.4;
  auto view = [&] {
    return ConfirmPurchase::MissionView{mission->Config.Id, mission->Config.RewardId, mission->GetObjective().second,
                                        [&] { return progress; }, mission->AmountRequired(), [] {}};
  };
  dialog->Show(true);
  ASSERT_TRUE(dialog->SetMissionData(view()));
  session->Frames(30);
  EXPECT_FALSE(dialog->BuyButton->GetSceneObject()->ActiveSelf());
  Save("dialog_mission_before.png");
  // Exactly the required amount, so the check covers the boundary: reaching the goal is enough and
  // going beyond it is not needed.
  progress = mission->AmountRequired();
  session->Frames(5);
  EXPECT_TRUE(dialog->BuyButton->GetSceneObject()->ActiveSelf());
  Save("dialog_mission_after.png");
  dialog->Hide();
  session->Frames(30);

  dialog->Show(true);
  dialog->ShowCantAfford("HA");
  session->Frames(30);
  Save("dialog_cant_afford.png");
  dialog->BuyButton->OnClick.Invoke();  // no shop yet: only closes
  session->Frames(30);
  EXPECT_FALSE(dialog->IsOpen);

  // The blocker stays up as long as this hold exists. Resetting it is what takes the blocker down,
  // after which some frames are given for it to close.
  auto hold = Scripts::UI::PurchaseBlocker::Begin();
  session->Frames(16);
  Save("purchase_blocker.png");
  hold.reset();
  session->Frames(30);
  EXPECT_FALSE(blocker->IsOpen);
}

TEST_F(CrateRevealE2ETest, APackMissionOpensTheCrateAtOnceAndTheCrateAlwaysCloses) {
  auto* missions = Scripts::Missions::Instance();
  auto* list = Scripts::UI::MissionUI::Instance();
  ASSERT_TRUE(missions && list);
  for (size_t i = 0; i < missions->ActiveMissions.size(); ++i) {
    auto m = missions->ActiveMissions[i];
    if (m->Config.RewardType != Scripts::Configs::MissionRewardType::PACK) continue;
    // Half as much again as needed is reported, for example 15 for a goal of 10. A goal that does
    // not count such reports stays unfinished and is passed over below.
    missions->ProgressMissions(m->Config.MissionType, m->AmountRequired() * 1.5, m->Config.StringData);
    session->Frames(2);
    if (!m->IsFinished()) continue;
    session->Frames(60);
    // The collect button of a pack shows the reward first; the dialog's
    // "Collect" disables the row and opens the crate at once.
    list->Collect(i);
    // The row is addressed by the mission's index, so the test relies on the list showing the
    // goals in the order of ActiveMissions.
    session->Frames(20);
    auto* dialog = manager->GetWindow<ConfirmPurchase>();
    ASSERT_TRUE(dialog && dialog->IsOpen && dialog->HasMission());
    EXPECT_FALSE(revealer->IsOpen);
    ASSERT_TRUE(dialog->BuyButton->GetSceneObject()->ActiveSelf());
    dialog->BuyButton->OnClick.Invoke();
    // No frame runs between the tap and this check, so the button must be disabled within the
    // click itself and cannot start a second collection.
    EXPECT_FALSE(list->Children[i].CollectButton->Interactable);
    session->Frames(3);
    EXPECT_TRUE(revealer->IsOpen) << "a pack opens the crate at once";
    // The server's answer either is revealed in this crate or, when it grants
    // nothing, closes the crate unopened: it never waits open for good.
    ASSERT_TRUE(session->StepUntil([&] { return revealer->Revealing() || !revealer->IsOpen; }, 600));
    EXPECT_TRUE(TapUntilClosed());
    EXPECT_FALSE(gacha->AnimationInProgress);
    // One pack goal is enough, and leaving here also avoids going on through a list that the
    // collection has just changed.
    return;
  }
  // Whether a goal qualifies depends on the sample data, so finding none skips the test and does
  // not fail it.
  GTEST_SKIP() << "no pack goal took a progress report in the sample missions";
}


// Whether the reveal or the dialog was open at any frame of a collection.
struct Watch {
  bool RevealOpened = false, DialogOpened = false;
};

TEST_F(CrateRevealE2ETest, ARowTapPreviewsTheGoalsRewardAndCollectsOnlyOnceReached) {
  auto* missions = Scripts::Missions::Instance();
  auto* list = Scripts::UI::MissionUI::Instance();
  auto* dialog = manager->GetWindow<ConfirmPurchase>();
  ASSERT_TRUE(missions && list && dialog && !missions->ActiveMissions.empty());
  // A goal that takes progress reports, half-way.
  size_t row = list->Children.size();
  Scripts::MissionPtr mission;
  // The loop stops at the first goal that fits and keeps its row, because the later steps work on
  // the row's buttons.
  for (size_t i = 0; i < list->Children.size() && !mission; ++i) {
    Scripts::MissionPtr m = list->Children[i].Mission;
    if (!m || m->Config.MissionType == Scripts::Configs::MissionType::EarnSoftCurrency) continue;
    missions->ProgressMissions(m->Config.MissionType, m->AmountRequired() * 0.5, m->Config.StringData);
    session->Frames(2);
    const double p = m->SaveData->MissionProgress;
    // The goal must be at least half done but not yet reached. With 10 required, 5 is accepted,
    // while 4 means the report did not count and 10 would already show the Collect button.
    if (p >= m->AmountRequired() * 0.5 && p < m->AmountRequired()) {
      mission = m;
      row = i;
    }
  }
  ASSERT_TRUE(mission) << "no goal took a progress report";
  // Whatever the reward kind, the background tap shows it with the goal's progress.
  list->Children[row].BG->OnClick.Invoke();
  session->Frames(20);
  ASSERT_TRUE(dialog->IsOpen);
  EXPECT_TRUE(dialog->HasMission());
  EXPECT_FALSE(dialog->ActiveRewards.empty());
  EXPECT_FALSE(dialog->BuyButton->GetSceneObject()->ActiveSelf()) << "no Collect before the goal";
  EXPECT_EQ(dialog->ProgressBarTitle->GetText().empty(), false);
  EXPECT_TRUE(E2E::Shown(dialog->ProgressBarTitle->GetSceneObject()));
  E2E::SaveDocPicture("goal-reward-preview");
  // Reached while the dialog is open: Collect appears and collects it.
  missions->ProgressMissions(mission->Config.MissionType, mission->AmountRequired(), mission->Config.StringData);
  session->Frames(2);
  ASSERT_TRUE(dialog->BuyButton->GetSceneObject()->ActiveSelf());
  // The id is copied because it is needed to search the completed goals after the collection.
  const std::string id = mission->Config.Id;
  dialog->BuyButton->OnClick.Invoke();
  dialog->BuyButton->OnClick.Invoke();  // the second tap of a fast player
  ASSERT_TRUE(session->StepUntil([&] { return !missions->CollectionPending(id) && Scripts::Missions::CompletedMissions().size() > 0; }, 600));
  // Both taps carried the same id, so a second entry would mean that the reward was collected
  // twice.
  auto collected = std::count(Scripts::Missions::CompletedMissions().begin(), Scripts::Missions::CompletedMissions().end(), id);
  EXPECT_EQ(collected, 1);
  // The result is not checked, because a goal whose reward opens no crate leaves nothing to close.
  TapUntilClosed();
  // Opened again for another goal, the dialog shows only that goal's rows and action.
  ASSERT_TRUE(list->Children[0].Mission);
  list->Children[0].BG->OnClick.Invoke();
  session->Frames(20);
  ASSERT_TRUE(dialog->IsOpen);
  EXPECT_TRUE(dialog->HasMission());
  const auto expected = Rewards::GetRewards(list->Children[0].Mission->Config.RewardId);
  ASSERT_TRUE(expected);
  // The expected number of rows is worked out from this goal's own bundle, so rows left over from
  // the first goal would make the counts differ.
  EXPECT_EQ(dialog->ActiveRewards.size(), dialog->BundleRows(*expected).size()) << "rows of one goal only";
  dialog->Hide();
  session->Frames(30);
}

TEST_F(CrateRevealE2ETest, WithoutTheCrateFlagOrForOtherRewardKindsTheGoalIsGrantedWithoutTheWindow) {
  auto* missions = Scripts::Missions::Instance();
  auto* list = Scripts::UI::MissionUI::Instance();
  auto* dialog = manager->GetWindow<ConfirmPurchase>();
  auto* settings = Scripts::GameSettings::Instance();
  ASSERT_TRUE(missions && list && dialog && settings);
  using Kind = Scripts::Configs::MissionRewardType;
  // Only the pack case turns the flag on. The other kinds have to go without the window even with
  // the flag off.
  const struct {
    const char* Name;
    Kind RewardType;
    bool Lerping;
  } cases[] = {{"pack, no-crate flag on", Kind::PACK, true},
               {"hard currency", Kind::HARD, false},
               {"soft currency", Kind::SOFT, false},
               {"secondary currency", Kind::SECONDARY, false},
               {"vidling", Kind::MANAGER, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    settings->settings.Flag_GachaLerping = c.Lerping;
    // Each round collects the goal in the first row, so the next round needs another goal to have
    // moved up into it.
    ASSERT_TRUE(list->Children[0].Mission) << "no goal left to collect";
    Scripts::MissionPtr mission = list->Children[0].Mission;
    const std::string id = mission->Config.Id;
    // The reward kind picks only the presentation; the server grants the bundle.
    mission->Config.RewardType = c.RewardType;
    if (c.Lerping) {
      list->Children[0].BG->OnClick.Invoke();
      session->Frames(2);
      EXPECT_FALSE(dialog->IsOpen) << "the row's tap does nothing with the flag on";
    }
    // Reached in this frame (goals measured from the world are measured again each frame).
    mission->SaveData->MissionProgress = mission->AmountRequired();
    // The list grows over the rounds, so completion is measured against its size before this
    // collection.
    const auto before = Scripts::Missions::CompletedMissions().size();
    list->Collect(0);
    Watch watch;
    // The windows are sampled inside the wait condition, so one that opens and closes again before
    // the answer arrives is still noticed. The wait ends when the goal is no longer pending and
    // exactly one more is completed.
    ASSERT_TRUE(session->StepUntil([&] {
      watch.RevealOpened |= revealer->IsOpen;
      watch.DialogOpened |= dialog->IsOpen;
      return !missions->CollectionPending(id) && Scripts::Missions::CompletedMissions().size() == before + 1;
    }, 600));
    session->Frames(30);
    // One more look after the wait catches a crate that opened only once the answer was in.
    watch.RevealOpened |= revealer->IsOpen;
    EXPECT_FALSE(watch.RevealOpened) << "granted without the crate";
    EXPECT_FALSE(watch.DialogOpened);
    EXPECT_FALSE(gacha->AnimationInProgress);
    session->Frames(120);  // the sprays land
  }
  // The flag is changed in the live settings, so it is put back before the session ends.
  settings->settings.Flag_GachaLerping = false;
}

TEST_F(CrateRevealE2ETest, APrestigeReplayShowsTheCrateAndChangesNothing) {
  auto* prestige = Scripts::Prestige::Instance();
  ASSERT_NE(prestige, nullptr);
  // Goals collected through the server until the run can end.
  for (int guard = 0; guard < 20 && !prestige->CanPrestige(); ++guard) {
    auto* missions = Scripts::Missions::Instance();
    ASSERT_TRUE(missions && !missions->ActiveMissions.empty());
    Scripts::MissionPtr mission = missions->ActiveMissions.front();
    mission->SaveData->MissionProgress = mission->AmountRequired();
    const std::string id = mission->Config.Id;
    missions->CompleteMission(*mission);
    // The next goal is not started until the server has answered for this one, since CanPrestige
    // is asked again at the top of the loop. The limit of 20 rounds keeps a run that can never end
    // from looping for good.
    ASSERT_TRUE(session->StepUntil([&] { return !missions->CollectionPending(id); }, 600));
    TapUntilClosed();
  }
  ASSERT_TRUE(prestige->CanPrestige());
  prestige->PrestigeMethod({}, false);
  // The record is read before any frame runs, while the request is still waiting for its answer.
  // This copy is what allows the same request to be sent again later.
  const auto record = Scripts::PrestigeStatus::Load();
  ASSERT_TRUE(record) << "a prestige keeps its request until the server answered";
  // Runs the game until a prestige is completely over: none in progress, no reveal open and the
  // stored flag back at 0. It gives up after 300 rounds of 10 frames, 50 seconds of game time. It
  // also refreshes the fixture's manager and revealer, which may be null while the world is being
  // rebuilt.
  auto settle = [&] {
    for (int i = 0; i < 300; ++i) {
      for (int f = 0; f < 10; ++f) {
        // The level-up screen and the subscriber counter each wait for a tap.
        E2E::TapPrestigeScreens();
        session->Frames(1);
      }
      // The reload built a new world with its own windows.
      manager = Scripts::UI::WindowManager::Instance();
      revealer = manager ? manager->GetWindow<CrateRevealer>() : nullptr;
      if (!revealer) continue;
      if (revealer->IsOpen) Tap();
      auto* p = Scripts::Prestige::Instance();
      if (p && !p->PrestigeInProgress && !revealer->IsOpen && Engine::PlayerPrefs::GetInt("PRESTIGE_STATUS", -1) == 0)
        return true;
    }
    return false;
  };
  ASSERT_TRUE(settle());
  session->Frames(60);

  auto* economy = Scripts::Economy::Instance();
  // Adds up the copies held of each card over the three inventories, so 3 of one and 2 of another
  // count as 5. A card granted twice would raise the sum even if no new entry appeared.
  auto cards = [] {
    int64_t total = 0;
    const auto* inv = Scripts::Inventory::Instance();
    for (const auto* list : {&inv->PlayerManagerInventory, &inv->PlayerBusinessInventory, &inv->PlayerGearInventory})
      for (const auto& item : *list) total += item.ItemCount;
    return total;
  };
  // These values are taken after the first prestige has settled, so they already contain its
  // reward and any later change comes from the replay.
  const double subs = economy->Balance("SU"), hard = economy->Balance("HA");
  const int64_t cardsBefore = cards();
  const int32_t count = Scripts::Prestige::SavedPrestigeCount(record->WorldId);

  // The same request again, as a start after a lost reply sends it.
  Scripts::PrestigeStatus::Store(*record);
  // The true marks a replay, where the first call passed false. The record must be stored before
  // this call, as the first prestige has already been answered.
  Scripts::Prestige::Instance()->PrestigeMethod({}, true);
  bool revealed = false;
  // The windows are fetched again in each frame because the replay may rebuild the world. The loop
  // ends at the first sight of the reveal, so that the picture is taken before settle taps it
  // away.
  for (int i = 0; i < 1200 && !revealed; ++i) {
    E2E::TapPrestigeScreens();
    session->Frames(1);
    manager = Scripts::UI::WindowManager::Instance();
    revealer = manager ? manager->GetWindow<CrateRevealer>() : nullptr;
    revealed = revealer && revealer->Revealing();
  }
  EXPECT_TRUE(revealed) << "the replayed reward is shown in its crate";
  Save("reveal_prestige_replay.png");
  ASSERT_TRUE(settle());
  session->Frames(60);
  economy = Scripts::Economy::Instance();
  // The balances are compared exactly, since a replay that adds nothing leaves the very same
  // numbers.
  EXPECT_EQ(economy->Balance("SU"), subs) << "no subscribers twice";
  EXPECT_EQ(economy->Balance("HA"), hard);
  EXPECT_EQ(cards(), cardsBefore) << "no cards twice";
  EXPECT_EQ(Scripts::Prestige::SavedPrestigeCount(record->WorldId), count);
}

}  // namespace
