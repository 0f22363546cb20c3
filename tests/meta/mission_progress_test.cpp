// How each kind of mission moves.
#include <gtest/gtest.h>

#include "meta/mission_progress.h"
#include "tests/meta/mission_fixture.h"

namespace {

using MetaTests::MissionType;
using Scripts::MissionWorldState;
namespace Progress = Scripts::MissionProgress;

class MissionProgressTest : public MetaTests::MissionFixture {};

// A small world with distinct numbers: generator levels 12, 3 and 0, with slot 0 alone automated,
// so that a sum, a count and a single slot each give a different answer.
MissionWorldState World() {
  MissionWorldState state;
  state.Generators = {{0, 12, true, false, {10, 25}, "Vlog", nullptr},
                      {1, 3, false, true, {10}, "Stream", nullptr},
                      {2, 0, false, false, {5}, "Shorts", nullptr}};
  // The same id twice with different ranks, so a test can tell that the first entry is the one
  // used.
  state.OwnedBusinesses = {{"studio", 2}, {"studio", 5}};
  state.OwnedManagers = {{"mia", 0}};
  return state;
}

// Needs no engine, since FrameProgress works from the row, the requirement and the state passed
// in. An empty optional means that progress stays as it was, which differs from 0, a real value
// that is written.
TEST(MissionFrameProgressTest, EachFrameKindReadsTheWorldAsItsRowSays) {
  struct Case {
    MissionType type;
    std::string target;
    double required;
    std::optional<double> expected;
  };
  // Some results worked out: the levels add up to 12 + 3 + 0 = 15 against a requirement of 5, one
  // generator is automated, and manager "mia" at rank 0 counts as level 1, as ranks start at 0 and
  // levels at 1.
  const Case cases[] = {
      {MissionType::GeneratorMilestoneReached, "", 9, 1},     // slot 0 passed 10, not 25
      {MissionType::ReachLevelWithGenerators, "3", 9, 2},     // slots 0 and 1 are at 3 or more
      {MissionType::ReachLevelWithGenerators, "3", 1, 1},     // never above the requirement
      {MissionType::ReachLevelWithGenerators, "x", 5, 0},     // a target that is not a level
      {MissionType::PurchaseGeneratorLevel, "", 5, 15},       // the sum may exceed the requirement
      {MissionType::PurchaseGeneratorLevel, "1", 5, 3},
      {MissionType::PurchaseGeneratorLevel, "7", 5, 0},       // no such slot
      {MissionType::UpgradeBusinessToLevel, "studio", 5, 3},  // the first owned one: rank 2 + 1
      {MissionType::UpgradeBusinessToLevel, "cafe", 5, std::nullopt},  // not owned: unchanged
      {MissionType::UpgradeManagerToLevel, "mia", 5, 1},
      {MissionType::UpgradeGearToLevel, "hat", 5, std::nullopt},      // nothing feeds it
      {MissionType::AutomateGenerator, "", 5, 1},
      {MissionType::AutomateGenerator, "0", 1, 1},
      {MissionType::AutomateGenerator, "1", 1, 0},
      {MissionType::CollectItem, "", 1, std::nullopt},        // an event kind
  };
  const MissionWorldState state = World();
  for (const Case& c : cases) {
    auto row = MetaTests::MissionFixture::Row("m", c.type, c.required, {}, c.target);
    EXPECT_EQ(Progress::FrameProgress(row, c.required, state), c.expected)
        << static_cast<int>(c.type) << " target '" << c.target << "'";
  }
}

TEST_F(MissionProgressTest, ReportsMoveMatchingMissionsAndRecordTheFirstCompletionOnce) {
  // Three rows fit the fixture's limit of three, so all of them are active and can be indexed in
  // this order.
  config->Missions = {Row("earnAny", MissionType::EarnCurrency, 100), Row("spendHA", MissionType::SpendCurrency, 50, {}, "HA"),
                      Row("soft", MissionType::EarnSoftCurrency, 10)};
  // Installed before Load, as the fixture's setup had emptied this hook; teardown restores the
  // saved one.
  Scripts::MissionHookups::Calls().SimulateTimeAway = [](double, bool) { return 40.0; };
  Scripts::Missions& missions = Load();
  auto progress = [&](size_t i) { return missions.ActiveMissions.at(i)->SaveData->MissionProgress; };
  // Load's start grant (none here) aside, only what follows counts.
  const double soft0 = progress(2);
  // The deposit brings earnAny to 60 and the withdrawal completes spendHA at exactly its 50. The
  // deposit of 0 must leave the soft currency mission where it was.
  economy->Deposit("HA", 60);
  economy->Withdraw("HA", 50);
  economy->Deposit("main_Soft", 0);
  EXPECT_EQ(progress(0), 60) << "a withdrawal is no earning; a deposit of 0 adds 0";
  EXPECT_EQ(progress(1), 50);
  EXPECT_EQ(progress(2), soft0) << "only the world's currency feeds it";
  // This one deposit completes two missions: soft passes its 10, and earnAny goes from 60 to its
  // full 100. With spendHA that makes three completion events.
  economy->Deposit("main_Soft", 40);
  EXPECT_EQ(progress(2), soft0 + 40);
  EXPECT_EQ(progress(0), 100) << "the world's currency is a currency too";
  EXPECT_EQ(CountSent("mission_completed"), 3u);
  // Two more deposits take earnAny from 100 to 180, well past its requirement, without another
  // event.
  economy->Deposit("HA", 40);
  economy->Deposit("HA", 40);
  EXPECT_EQ(progress(0), 180) << "progress keeps growing after completion";
  EXPECT_EQ(CountSent("mission_completed"), 3u) << "each completion reported once";
  // The flag is kept in the mission's save data, next to the progress.
  for (const auto& m : missions.ActiveMissions) EXPECT_TRUE(m->SaveData->FiredMissionCompleted) << m->Config.Id;
}

TEST_F(MissionProgressTest, AnInactiveMissionThatProgressesWhileWaitingCompletesInactive) {
  // With one active slot, "shown" takes it and the other two wait in row order.
  config->WorldPrestige[0].MaxActiveMissions = 1;
  auto waiting = Row("waiting", MissionType::CollectItem, 2, {}, "hat");
  // The one difference between the two waiting rows; it decides which of them the item report can
  // move.
  waiting.ProgressInactive = true;
  auto idle = Row("idle", MissionType::CollectItem, 2, {}, "hat");
  // "shown" needs 9 and receives 2 + 5 = 7, so it stays open and the single completion event must
  // come from "waiting".
  config->Missions = {Row("shown", MissionType::CollectItem, 9), waiting, idle};
  Scripts::Missions& missions = Load();
  ASSERT_EQ(Ids(missions.InactiveMissions), (std::vector<std::string>{"waiting", "idle"}));
  // Matches "hat" exactly and completes "waiting" at its requirement of 2. The "shoe" report that
  // follows must leave it at 2.
  missions.ItemAddedToInventory("hat", 2);
  missions.ItemAddedToInventory("shoe", 5);
  EXPECT_EQ(missions.ActiveMissions[0]->SaveData->MissionProgress, 7) << "any item counts for an empty target";
  EXPECT_EQ(missions.InactiveMissions[0]->SaveData->MissionProgress, 2);
  EXPECT_EQ(missions.InactiveMissions[1]->SaveData->MissionProgress, 0) << "waiting without ProgressInactive";
  ASSERT_EQ(CountSent("mission_completed"), 1u);
  for (const auto& [name, p] : sent)
    if (name == "mission_completed") {
      // The flag is sent as text, and "False" shows that the mission was still waiting when it
      // completed.
      EXPECT_EQ(p.at("is_active"), "False");
    }
  TestSupport::LogCapture log;
  missions.ProgressMissions(MissionType::INVALID, 1, "");
  EXPECT_TRUE(log.Contains("Mission type invalid."));
}

TEST_F(MissionProgressTest, FrameKindsFollowTheWorldEachFrameForActiveMissionsOnly) {
  config->WorldPrestige[0].MaxActiveMissions = 1;
  auto waiting = Row("waiting", MissionType::PurchaseGeneratorLevel, 100);
  // Set on purpose: even with this flag, a waiting mission of a frame kind stays at 0, unlike the
  // item missions in the test above.
  waiting.ProgressInactive = true;
  config->Missions = {Row("levels", MissionType::PurchaseGeneratorLevel, 100), waiting};
  unsigned int level = 4;
  // Captures level by reference, so changing the variable between updates changes the world that
  // the missions read.
  Scripts::MissionHookups::Calls().FillWorldState = [&level](MissionWorldState& state) {
    state.Generators.push_back({0, level, false, false, {}, "", nullptr});
  };
  Scripts::Missions& missions = Load();
  missions.UpdateMissions();
  EXPECT_EQ(missions.ActiveMissions[0]->SaveData->MissionProgress, 4);
  level = 9;
  missions.UpdateMissions();
  // The new level replaces the old progress instead of being added. A total of 13 would mean that
  // values, or generators left from the previous update, were piling up.
  EXPECT_EQ(missions.ActiveMissions[0]->SaveData->MissionProgress, 9);
  EXPECT_EQ(missions.InactiveMissions[0]->SaveData->MissionProgress, 0);
}

TEST_F(MissionProgressTest, ReportsArrivingWhileTheRecordIsReplacedMoveNothing) {
  config->Missions = {Row("earn", MissionType::EarnCurrency, 100)};
  Scripts::Missions& missions = Load();
  Scripts::WorldData other;
  // The mission's save data belongs to the "main" record, so while another record is active the
  // deposit must not reach it.
  Scripts::SaveGame::ActiveWorldData = &other;  // as a prestige does while the world reloads
  economy->Deposit("HA", 10);
  // Put back before the local record goes out of scope, so the pointer does not outlast what it
  // points to.
  Scripts::SaveGame::ActiveWorldData = &Scripts::SaveGame::WorldData["main"];
  // A result of 10 here would mean that the report had reached the mission in spite of the swap.
  EXPECT_EQ(missions.ActiveMissions[0]->SaveData->MissionProgress, 0);
}

}  // namespace
