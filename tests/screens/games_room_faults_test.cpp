// The games page where rooms go wrong: crowded rooms, rooms out of view,
// fast cycles, stray events, the arrows' scroll and the event world.
#include <gtest/gtest.h>

#include "core/neighbour_services.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "screens/games/automate_window.h"
#include "screens/games/generators_panel.h"
#include "screens/games/new_room_pop_up.h"
#include "tests/screens/games_page_fixture.h"

namespace Scripts::UI {
// Reads the page's scroll routine, which the arrows share.
struct GamesPageTestAccess {
  // Returned by reference, so a test can compare the routine's Id or stop the very routine the
  // page holds, without starting one itself.
  static Engine::RoutineHandle& Scroll(GeneratorsPanel& panel) { return panel.scroll_; }
};
}  // namespace Scripts::UI

namespace ScreensTests {
namespace {

using Scripts::UI::GeneratorDisplay;
using Scripts::UI::GeneratorsPanel;

// Overrides just the event question; every other answer comes from MetaServices as it stands.
struct InEventWorld : Scripts::MetaServices {
  bool EventsInEvent() const override { return true; }
};

class GamesRoomFaultsTest : public ProductionTest::GamesPageWorld {
 protected:
  // Installed neighbours are set through static calls, not held by the fixture. Clearing them here
  // keeps an event world installed by one test from reaching the next.
  void TearDown() override {
    Scripts::Neighbours::ResetAll();
    GamesPageWorld::TearDown();
  }
  // Ids count from zero, so Rooms(10) gives gen_0 to gen_9 and the room at n - 1 is the last in
  // the list.
  static std::vector<ProductionTest::GeneratorSpec> Rooms(int n) {
    std::vector<ProductionTest::GeneratorSpec> specs;
    for (int i = 0; i < n; ++i) specs.push_back({"gen_" + std::to_string(i)});
    return specs;
  }
  // `vidlings` are added to the world's vidlings before the page is built.
  GeneratorsPanel& Open(const std::vector<ProductionTest::GeneratorSpec>& specs,
                        const std::vector<Scripts::Configs::ItemDefinition>& vidlings = {}) {
    return OpenPage(specs, nullptr, vidlings);
  }
  static Scripts::Configs::ItemDefinition Vidling(const std::string& id, const std::string& room) {
    Scripts::Configs::ItemDefinition d;
    d.Id = id;
    d.DisplayName = id;
    d.Type = Scripts::ItemType::Manager;
    d.World = "main";
    d.AffectId = room;
    return d;
  }
  // Every room bought and hired except `needy`, which is bought but idle.
  void AllBusyBut(size_t needy) {
    // Writes the save records directly, with no purchase event, so the page sees the change at its
    // next Update. Open must have run first, because the slots do not exist before it.
    for (size_t i = 0; i < generators->ActiveGenerators.size(); ++i) {
      Slot(i).SaveData->Level = 1;
      Slot(i).SaveData->Automated = i != needy;
    }
  }
  // Matches by the display's address and leaves out the figure that stands for a room's
  // automation, so the count covers vidlings alone.
  int FiguresOf(const GeneratorDisplay& gd) const {
    int n = 0;
    for (const auto& f : panel->ManagerUis)
      if (f->Display == &gd && !f->AutomationManager) ++n;
    return n;
  }
};

TEST_F(GamesRoomFaultsTest, AFourthVidlingOnOneRoomIsWarnedAboutAndThreeFiguresStand) {
  TestSupport::LogCapture log;
  Open({{"gen_a"}}, {Vidling("v1", "gen_a"), Vidling("v2", "gen_a"), Vidling("v3", "gen_a"), Vidling("v4", "gen_a")});
  EXPECT_EQ(FiguresOf(Room(0)), 3);
  EXPECT_TRUE(Room(0).Manager1 && Room(0).Manager2 && Room(0).Manager3);
  EXPECT_EQ(log.Count("More than 3 managers"), 1u);
  EXPECT_TRUE(log.Contains("v4"));

  // A room whose template lacks a figure place still warns, without reading a missing figure.
  Room(0).Manager2RT = nullptr;
  log.Clear();
  // The old figures have to go first: SetUpManagers is run a second time here, and FiguresOf would
  // otherwise count figures from both runs.
  panel->ManagerUis.clear();
  panel->SetUpManagers();
  // Two of the three places are left, so two figures stand. The single warning is again for the
  // vidling beyond three, not for the missing place.
  EXPECT_EQ(FiguresOf(Room(0)), 2);
  EXPECT_EQ(log.Count("More than 3 managers"), 1u);
}

TEST_F(GamesRoomFaultsTest, TheAutomateOfferOfARoomOutOfViewFollowsTheBalance) {
  const int n = 10;
  Open(Rooms(n));
  AllBusyBut(n - 1);
  const std::string room = Slot(n - 1).Id();
  // The automating vidling's name is written in two places, the config row and the slot's own
  // definition, so both agree whichever one is read.
  rows[n - 1].AutomatingManager = "editor";
  Slot(n - 1).PrestigeSlotDefinition.AutomatingManager = "editor";
  Own(Scripts::ItemType::Manager, "editor", room, 1);
  SetViews(1e6);
  Update(2);
  ASSERT_FALSE(Room(n - 1).OnScreen) << "the top room must be out of view for this test";
  EXPECT_TRUE(Room(n - 1).CanAutomate);
  // The room is still out of view when the balance drops to zero, so the offer can only go away if
  // rooms off the screen are refreshed too.
  SetViews(0);
  Update();
  EXPECT_FALSE(Room(n - 1).CanAutomate);
  // The pause reminder reads it too.
  SetViews(1e6);
  Update();
  panel->OnApplicationPause(true);
  EXPECT_TRUE(panel->ReminderPending());
  panel->OnApplicationPause(false);
}

TEST_F(GamesRoomFaultsTest, TheArrowsRunOneScrollAtATimeAndComeBackHoweverItEnds) {
  const int n = 10;
  Open(Rooms(n));
  AllBusyBut(n - 1);
  Update(2);
  ASSERT_FALSE(Room(n - 1).OnScreen);
  ASSERT_TRUE(panel->UpArrow->GetSceneObject()->ActiveSelf()) << "the idle room above wants the player";

  panel->UpArrow->OnClick.Invoke();
  // The Id is kept because the handle itself is shared: a second scroll would replace its content,
  // and only the Id would show that.
  const Engine::RoutineId first = Scripts::UI::GamesPageTestAccess::Scroll(*panel).Id();
  EXPECT_TRUE(panel->ScrollRunning());
  Update();
  EXPECT_FALSE(panel->UpArrow->GetSceneObject()->ActiveSelf());
  // A second tap (the arrow caught mid-fade) starts nothing beside the first.
  panel->UpArrow->OnClick.Invoke();
  // Both arrows go through the one routine handle, so a tap on the other arrow must be ignored as
  // well while a scroll runs.
  panel->DownArrow->OnClick.Invoke();
  EXPECT_EQ(Scripts::UI::GamesPageTestAccess::Scroll(*panel).Id(), first);

  // A scroll stopped half-way gives the arrows back once the scheduler lets it go.
  panel->StopRoutine(Scripts::UI::GamesPageTestAccess::Scroll(*panel));
  Update();
  EXPECT_FALSE(panel->ScrollRunning());
  EXPECT_TRUE(panel->CanShowArrows());

  // A scroll run to its end brings the room into view and gives them back too.
  Update();
  panel->UpArrow->OnClick.Invoke();
  // Three seconds' worth of frames, which must be enough for the whole scroll and for the arrows'
  // state to be restored.
  Update(static_cast<int>(3 / FrameTime));
  EXPECT_FALSE(panel->ScrollRunning());
  EXPECT_TRUE(panel->CanShowArrows());
  EXPECT_TRUE(Room(n - 1).OnScreen);

  // The page destroyed mid-scroll: the routine ends after it and touches nothing of it.
  panel->StartRoutine(panel->ScrollToGenerator(&Room(0)));
  Update();
  ASSERT_TRUE(panel->ScrollRunning());
  // Takes the page with it, since the page lives under the canvas. The fixture's pointer is
  // cleared next so that nothing later reaches the destroyed page.
  Engine::Scene::Destroy(canvas);
  panel = nullptr;
  Frames(3);
}

TEST_F(GamesRoomFaultsTest, PaysFasterThanThePunchLeaveTheRingWhereItWas) {
  Open({{"gen_a"}});
  Slot(0).SaveData->Level = 1;
  Update(2);
  ASSERT_TRUE(Room(0).OnScreen);
  // The punch is seen on the parent of the progress fill, so the ring is found by going up one
  // step from the fill.
  Engine::SceneObject* ring = Room(0).CurrentComputer.GenerationProgressFill->GetSceneObject()->Parent();
  ASSERT_NE(ring, nullptr);
  // Scale and place are taken before the first pay, as the resting values everything below is
  // compared with.
  const Engine::Vector3 scale = ring->Rect.LocalScale;
  const Engine::Vector2 place = ring->Rect.AnchoredPosition;
  // Six pays 0.05 s apart, inside the 0.2 s punch.
  for (int i = 0; i < 6; ++i) {
    generators->GeneratorEarnedMoney.Invoke({&Slot(0), 10.0});
    // Three frames are the 0.05 s between pays, so a new pay arrives while the punch of the last
    // one still has about 0.15 s to run.
    Update(3);
    // One punch stays within 1.2 times the resting scale. A punch that started from an already
    // enlarged ring would climb past this after a few pays.
    EXPECT_LE(ring->Rect.LocalScale.x, scale.x * 1.2f) << "punches stacked at pay " << i;
  }
  // Half a second outlasts the final 0.2 s punch. Any offset left behind by a punch cut short
  // would still show in the four comparisons below.
  Update(static_cast<int>(0.5 / FrameTime));
  EXPECT_FLOAT_EQ(ring->Rect.LocalScale.x, scale.x);
  EXPECT_FLOAT_EQ(ring->Rect.LocalScale.y, scale.y);
  EXPECT_FLOAT_EQ(ring->Rect.AnchoredPosition.x, place.x);
  EXPECT_FLOAT_EQ(ring->Rect.AnchoredPosition.y, place.y);
}

TEST_F(GamesRoomFaultsTest, EventsForNoRoomOrARoomNotOnThePageChangeNothing) {
  Open({{"gen_a"}, {"gen_b"}});
  Slot(0).SaveData->Level = 1;
  Update();
  // A slot of another page's world: not among this page's rooms.
  Scripts::GeneratorSlot stranger = Slot(1);
  // The copied slot still points to the real room's save record. Without a record of its own,
  // setting level 10 would raise gen_b itself and the test would no longer be about a stranger.
  Scripts::GeneratorSaveData strangerSave = *Slot(1).SaveData;
  strangerSave.Level = 10;
  stranger.SaveData = &strangerSave;
  generators->GeneratorEarnedMoney.Invoke({nullptr, 50.0});
  // This slot has the same id as gen_b but another address, so a lookup by id would find a room
  // here and the counters below would move.
  generators->GeneratorEarnedMoney.Invoke({&stranger, 50.0});
  generators->PurchasedGenerator.Invoke(stranger, 10);
  Update(3);
  EXPECT_EQ(panel->Sprays, 0);
  EXPECT_EQ(panel->StatUpsFinished, 0);
  EXPECT_EQ(panel->ScrollPauseCount(), 0);
}

TEST_F(GamesRoomFaultsTest, TwoUpgradeTapsWithMoneyForOneBuyOneLevel) {
  Open({{"gen_a"}});
  Slot(0).SaveData->Level = 1;
  const double one = Slot(0).GetLevelPurchaseData(1).Price;
  // One percent above the price of a single level: the first tap can pay and leaves 0.01 of the
  // price, which is far too little for a second.
  SetViews(one * 1.01);
  Update();
  panel->UpgradeTapped(Room(0));
  // No frame runs between the taps, so the button has not been refreshed yet. The tap handler
  // itself has to check the balance.
  panel->UpgradeTapped(Room(0));
  Update();
  EXPECT_EQ(Slot(0).SaveData->Level, 2u);
  EXPECT_NEAR(Views(), one * 0.01, 1e-9 * one);
  EXPECT_FALSE(Room(0).UpgradeButton->Interactable);
}

TEST_F(GamesRoomFaultsTest, AnEventWorldStreamsAndItsNewRoomIsARoom) {
  // Installed before the page is built, so the page is in an event world from its first frame.
  Scripts::Neighbours::Install(std::make_unique<InEventWorld>());
  ProductionTest::GeneratorSpec slow{"gen_a"};
  // Long enough that the recording is still running when its progress text is read one frame
  // later.
  slow.ProductionTime = 30;
  Open({slow, {"gen_b"}});
  Slot(0).SaveData->Level = 1;
  panel->RecordTapped(Room(0));
  Update();
  EXPECT_EQ(Room(0).ProgressState->GetText(), "Streaming");

  Scripts::UI::NewRoomPopUp* popUp = Scripts::UI::NewRoomPopUp::Build(canvas);
  ASSERT_NE(popUp, nullptr);
  popUp->ShowNewRoom(*generators->Definitions.at("gen_b"));
  // The same room is announced twice to show that a repeated call leaves the same texts standing.
  popUp->ShowNewRoom(*generators->Definitions.at("gen_b"));
  EXPECT_EQ(popUp->NewGameText->GetText(), "New Room Unlocked!");
  EXPECT_EQ(popUp->Name->GetText(), "gen_b");
}

TEST_F(GamesRoomFaultsTest, AnEditorNotOwnedIsLoggedAndTheWindowStaysShut) {
  Open({{"gen_a"}});
  Slot(0).SaveData->Level = 1;
  rows[0].AutomatingManager = "editor";
  // The editor is named in the row and in the slot, but no Own call follows, so the inventory has
  // no such vidling.
  Slot(0).PrestigeSlotDefinition.AutomatingManager = "editor";
  Scripts::UI::AutomateWindow* window = Scripts::UI::AutomateWindow::Build(canvas);
  ASSERT_NE(window, nullptr);
  TestSupport::LogCapture log;
  bool automated = false;
  EXPECT_FALSE(window->ShowManager(Slot(0), [&] { automated = true; }));
  EXPECT_TRUE(log.Contains("not owned"));
  EXPECT_FALSE(window->IsOpen);
  // The money comes after the refusal and before the tap, so a lack of views cannot be the reason
  // that nothing is hired.
  SetViews(1e6);
  window->HireTapped();
  EXPECT_FALSE(automated);
  EXPECT_FALSE(Slot(0).SaveData->Automated);
  EXPECT_EQ(Views(), 1e6);
}

}  // namespace
}  // namespace ScreensTests
