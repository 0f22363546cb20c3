// The goal rows of the games page in the booted game against the local
// backend: a collection the server refuses gives the row back and grants
// nothing twice when collected again.
#include <gtest/gtest.h>

#include "core/inventory.h"
#include "meta/mission_ui.h"
#include "meta/missions.h"
#include "screens/overlays/alerts_canvas.h"
#include "tests/e2e/game_harness.h"

namespace {

using Scripts::MissionPtr;
using Scripts::Missions;
using Scripts::UI::MissionUI;

int64_t DeviceCardCount() {
  int64_t total = 0;
  const auto* inv = Scripts::Inventory::Instance();
  for (const auto* list : {&inv->PlayerManagerInventory, &inv->PlayerBusinessInventory, &inv->PlayerGearInventory})
    for (const auto& item : *list) total += item.ItemCount;
  return total;
}

class GoalRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<E2E::GameSession>(data.Path());
    ASSERT_TRUE(session->ReachMainWorld());
    session->Frames(150);
    list = MissionUI::Instance();
    missions = Missions::Instance();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(missions, nullptr);
  }
  // The first active goal that takes a progress report and whose amount the
  // server checks (an EarnSoftCurrency target is the device's own).
  bool FindReportedGoal() {
    for (size_t i = 0; i < missions->ActiveMissions.size(); ++i) {
      MissionPtr candidate = missions->ActiveMissions[i];
      if (candidate->Config.MissionType == Scripts::Configs::MissionType::EarnSoftCurrency) continue;
      if (candidate->AmountRequired() <= 1) continue;
      missions->ProgressMissions(candidate->Config.MissionType, candidate->AmountRequired() * 1.5,
                                 candidate->Config.StringData);
      session->Frames(2);
      if (candidate->IsFinished()) {
        mission = candidate;
        row = i;
        return true;
      }
    }
    return false;
  }
  bool RowGone(const std::string& id) const {
    for (const auto& m : missions->ActiveMissions)
      if (m->Config.Id == id) return false;
    return true;
  }

  TestSupport::TempDir data;
  std::unique_ptr<E2E::GameSession> session;
  MissionUI* list = nullptr;
  Missions* missions = nullptr;
  MissionPtr mission;
  size_t row = 0;
};

TEST_F(GoalRowsTest, ARefusedCollectionGivesTheRowBackAndTheRetryGrantsOnce) {
  ASSERT_TRUE(FindReportedGoal()) << "no active goal took a progress report";
  session->Frames(60);
  const std::string id = mission->Config.Id;
  const double required = mission->Config.AmountRequired;
  const auto completedBefore = Missions::CompletedMissions().size();
  const int64_t cardsBefore = DeviceCardCount();

  // Shown as a currency reward, so Collect collects at once (a pack shows its
  // reward first). The device believes the goal is reached at half its amount; the server
  // checks the amount of its own table and refuses.
  mission->Config.RewardType = Scripts::Configs::MissionRewardType::HARD;
  mission->Config.AmountRequired = required / 2;
  mission->SaveData->MissionProgress = required / 2;
  session->Frames(2);
  list->Collect(row);
  ASSERT_FALSE(list->Children[row].CollectButton->Interactable);
  ASSERT_TRUE(session->StepUntil([&] { return list->Children[row].CollectButton->Interactable; }, 600))
      << "the refused row never came back";
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  ASSERT_NE(alerts, nullptr);
  EXPECT_TRUE(alerts->IsShowing());
  EXPECT_EQ(alerts->Title->GetText(), "Not Collected");
  EXPECT_FALSE(RowGone(id)) << "the goal stays until the server confirms it";
  EXPECT_TRUE(missions->CollectionPending(id)) << "still sent again at the next start";
  EXPECT_FALSE(mission->Completing);
  const int64_t cardsAfterRefusal = DeviceCardCount();
  alerts->Button->Press();
  session->Frames(2);
  EXPECT_FALSE(alerts->IsShowing()) << "the pop-up's button closes it";

  // Collected again once the goal is truly reached: the server confirms, the
  // device grants nothing more and records the goal once.
  TestSupport::LogCapture log;
  mission->Config.AmountRequired = required;
  mission->SaveData->MissionProgress = required * 1.5;
  list->Collect(row);
  list->Collect(row);  // a second tap while the call is out does nothing
  ASSERT_TRUE(session->StepUntil([&] { return RowGone(id); }, 600));
  EXPECT_FALSE(missions->CollectionPending(id));
  EXPECT_EQ(Missions::CompletedMissions().size(), completedBefore + 1);
  EXPECT_EQ(DeviceCardCount(), cardsAfterRefusal) << "the retry granted on the device again";
  EXPECT_GE(cardsAfterRefusal, cardsBefore);
  EXPECT_FALSE(log.Contains("Client Server mismatch"));
  EXPECT_EQ(log.Count("CompleteAndCollectMission_Azure"), 1u) << "one call for the retry";
}

}  // namespace
