// The games screen in the booted game: the scripted player's own moves (tabs,
// finger taps, labelled buttons) and purchases across milestones
// that the server confirms, one reward per milestone reached.
#include <gtest/gtest.h>

#include "backend/backend_client.h"
#include "core/economy.h"
#include "core/generators.h"
#include "presentation/generator_managers.h"
#include "screens/games/generators_panel.h"
#include "screens/games/milestones_crossed.h"
#include "screens/hud/bottom_bar.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/pages/panel.h"
#include "tests/e2e/scripted_player.h"

namespace {

using E2E::ScriptedPlayer;
using Scripts::UI::GeneratorsPanel;

GeneratorsPanel* Games() { return Scripts::UI::Panel::FindPanel<GeneratorsPanel>(); }
Scripts::GeneratorSlot& Slot(size_t i) { return Scripts::Generators::Instance()->ActiveGenerators.at(i); }
void SetViews(double v) { Scripts::Economy::Instance()->SetBalance(Scripts::Economy::ActiveWorldCurrency(), v); }
bool ServerErrorShown() {
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  return alerts && alerts->IsShowing();
}

class GamesScreenE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(player.Start());
    player.Seconds(2.5);  // the loading cover goes
    ASSERT_NE(Games(), nullptr);
  }
  void TearDown() override { Scripts::Generators::SetLevelPurchaseAmount(1); }
  TestSupport::TempDir data;
  ScriptedPlayer player{data.Path()};
};

TEST_F(GamesScreenE2ETest, TheWorldsHouseDressesThePage) {
  ASSERT_NE(Games()->House, nullptr);
  EXPECT_EQ(Games()->House->DisplayName, "House");
  EXPECT_TRUE(Games()->CurrentBackground);
  EXPECT_EQ(Games()->Displays[0]->Walls->SourceSprite, Games()->House->Walls);
}

TEST_F(GamesScreenE2ETest, RoomsComeFromTheGeneratorPackagesTemplateWithItsPlacesAndPaths) {
  ASSERT_TRUE(Games()->GeneratorTemplate);
  const Scripts::UI::GeneratorDisplay& room = *Games()->Displays[0];
  ASSERT_TRUE(room.Figures);
  Engine::SceneObject* paths = room.Figures->FindChild("Paths");
  ASSERT_NE(paths, nullptr);
  EXPECT_EQ(paths->ChildCount(), 8);
  auto* walkers = room.Parent->GetComponent<Scripts::GeneratorManagers>();
  ASSERT_NE(walkers, nullptr);
  ASSERT_EQ(walkers->Paths.size(), 8u);
  for (const Scripts::PathType& type : walkers->Paths) {
    ASSERT_EQ(type.Paths.size(), 1u) << type.Name;
    EXPECT_GE(type.Paths[0].Positions.size(), 2u) << type.Name;
  }
  // The places are the template's: the editor's desk by the computer.
  EXPECT_EQ(room.AutomatingManagerRT->Parent(), room.Figures.Get());
  EXPECT_EQ(room.AutomatingManagerRT->Rect.AnchoredPosition.x, 400);

  // Every widget came from the template: nothing stood in for a missing one,
  // and the models are the template's, kept out of the rooms.
  for (const auto& display : Games()->Displays) {
    EXPECT_EQ(display->Parent->FindChild("MissingWidgets"), nullptr) << display->Parent->Name();
    EXPECT_EQ(display->CurrentComputer.Root->FindChild("MissingWidgets"), nullptr) << display->Parent->Name();
    EXPECT_EQ(display->Parent->FindChild("Models"), nullptr);
  }
  EXPECT_EQ(Games()->Computers.size(), 4u);
  EXPECT_TRUE(Games()->MilestoneCardTemplate);
  EXPECT_TRUE(Games()->FigureTemplate);
  EXPECT_TRUE(Games()->RecordingIcon && Games()->EditingIcon && Games()->ExportingIcon);
}

TEST_F(GamesScreenE2ETest, TabsFingerTapsAndLabelledButtons) {
  EXPECT_EQ(ScriptedPlayer::ActivePage(), "GeneratorsPanel");
  ASSERT_TRUE(player.OpenVidlings());
  EXPECT_EQ(ScriptedPlayer::ActivePage(), "ManagerPanel");
  ASSERT_TRUE(player.OpenLibrary());
  EXPECT_EQ(ScriptedPlayer::ActivePage(), "GameLibraryPanel");
  ASSERT_TRUE(player.OpenGames());
  EXPECT_EQ(ScriptedPlayer::ActivePage(), "GeneratorsPanel");

  // A finger goes through the input system like a real tap: an open window
  // takes it, and once the windows are closed the record prompt gets it.
  const std::string record = ScriptedPlayer::RoomPath(0, "UnlockedContent/ComputerParent/TapToRecordButton");
  ASSERT_FALSE(Slot(0).SaveData->Clicked);
  ASSERT_TRUE(ScriptedPlayer::Tap(Scripts::UI::BottomBar::Instance()->BatteryButton->GetSceneObject()));
  player.Seconds(0.5);
  ASSERT_TRUE(ScriptedPlayer::AnyWindowOpen());
  ASSERT_TRUE(player.Touch(record));
  EXPECT_FALSE(Slot(0).SaveData->Clicked);
  ASSERT_TRUE(player.CloseWindows(5));
  player.Seconds(0.5);
  ASSERT_TRUE(player.Touch(record));
  EXPECT_TRUE(Slot(0).SaveData->Clicked);

  // Buttons found by their label: the buy-amount toggle reads "x1", then no longer.
  ASSERT_NE(ScriptedPlayer::FindButtonWithText("x1"), nullptr);
  ASSERT_TRUE(ScriptedPlayer::TapText("x1"));
  EXPECT_NE(Scripts::Generators::LevelPurchaseAmount(), 1);
  EXPECT_EQ(ScriptedPlayer::FindButtonWithText("x1"), nullptr);
  EXPECT_FALSE(ScriptedPlayer::TapText("No such label"));
}

TEST_F(GamesScreenE2ETest, MaxToTwoMilestonesAndOnePurchaseAcrossTwoMoreGiveARewardEachTheServerConfirms) {
  Scripts::GeneratorSlot& slot = Slot(0);
  ASSERT_EQ(slot.SaveData->Level, 1u);
  const auto& milestones = slot.PrestigeSlotDefinition.Milestone;
  ASSERT_GE(milestones.size(), 4u);
  SetViews(1e15);
  while (Scripts::Generators::LevelPurchaseAmount() != -1) ASSERT_TRUE(ScriptedPlayer::ToggleBuyAmount());
  player.Frames(2);

  // "Max" buys up to the next milestone: two taps, two milestones.
  ASSERT_TRUE(ScriptedPlayer::BuyLevels(0));
  EXPECT_EQ(slot.SaveData->Level, milestones[0].first);
  player.Frames(2);
  ASSERT_TRUE(ScriptedPlayer::BuyLevels(0));
  EXPECT_EQ(slot.SaveData->Level, milestones[1].first);
  EXPECT_EQ(Games()->MilestoneGrants, 2);
  // The second celebration waits for the first on the same room.
  ASSERT_TRUE(player.SecondsUntil([] { return Games()->StatUpsFinished == 1; }, 10));
  ASSERT_TRUE(player.SecondsUntil([] { return Games()->StatUpsFinished == 2; }, 10));

  // One purchase of many levels past the next two milestones: a reward for each.
  const uint32_t past = milestones[3].first - slot.SaveData->Level + 1;
  const uint32_t before = slot.SaveData->Level;
  slot.PurchaseLevels(static_cast<int32_t>(past));
  ASSERT_EQ(slot.SaveData->Level, before + past);
  EXPECT_EQ(Games()->MilestoneGrants, 4);
  ASSERT_TRUE(player.SecondsUntil([] { return Games()->StatUpsFinished == 3; }, 10));
  // The celebration goes from the multiplier before the purchase to the one after.
  EXPECT_EQ(Games()->Displays[0]->StatText->GetText(),
            Scripts::UI::MultiplierText(slot.GetMilestone(before).second, slot.GetMilestone().second));

  // The server took every one of them, and nothing was refused.
  ASSERT_TRUE(player.SecondsUntil([] { return Games()->MilestonesConfirmed == 4; }, 30));
  EXPECT_FALSE(ServerErrorShown());
  // A replayed reply confirms too, so count what the server granted: every
  // reward has cards, and the server holds each card the device added (two
  // milestones of one purchase are two grants, not one and a repeat).
  EXPECT_EQ(E2E::DeviceCards(), E2E::ServerCards(Backend::BackendClient::BaseUrl(),
                                            Backend::BackendClient::CurrentSession().SessionTicket));
}

}  // namespace
