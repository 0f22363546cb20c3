// The missions of a loaded world: which are built, which are shown, and how
// the saved records carry them.
#include <gtest/gtest.h>

#include "tests/meta/mission_fixture.h"

namespace {

using MetaTests::MissionPosition;
using MetaTests::MissionType;
using Scripts::Configs::MissionConfig;

class MissionsTest : public MetaTests::MissionFixture {};

// The first pass takes m1 for LEFT, passes over m2 because LEFT is filled, and takes m3 for
// MIDDLE. The second gives the free third slot to m2. Sorting by position then puts m2 before m3.
TEST_F(MissionsTest, TheFirstPassTakesOnePerPositionTheSecondFillsTheRestAndTheListIsSorted) {
  config->Missions = {Row("m1", MissionType::CollectItem, 1, MissionPosition::LEFT),
                      Row("m2", MissionType::CollectItem, 1, MissionPosition::LEFT),
                      Row("m3", MissionType::CollectItem, 1, MissionPosition::MIDDLE)};
  Scripts::Missions& missions = Load();
  EXPECT_EQ(Ids(missions.ActiveMissions), (std::vector<std::string>{"m1", "m2", "m3"})) << "LEFT, LEFT, MIDDLE";
  EXPECT_TRUE(missions.InactiveMissions.empty());
  // m2 was taken last: by the second pass.
  std::vector<std::string> started;
  // The event is sent when a mission is activated, so the order of the events shows the order of
  // the passes, which the sorted list hides.
  for (const auto& [name, p] : sent)
    if (name == "mission_started") started.push_back(p.at("mission") + ":" + p.at("mission_position"));
  EXPECT_EQ(started, (std::vector<std::string>{"m1:LEFT", "m3:MIDDLE", "m2:LEFT"}));
  ASSERT_EQ(Scripts::SaveGame::ActiveWorldData->Missions.size(), 3u);
  for (const auto& record : Scripts::SaveGame::ActiveWorldData->Missions) EXPECT_TRUE(record.Acitve);
}

TEST_F(MissionsTest, FiveAtOnePositionFillThreeSlotsAndTwoWait) {
  for (int i = 0; i < 5; ++i)
    config->Missions.push_back(Row("l" + std::to_string(i), MissionType::CollectItem, 1, MissionPosition::LEFT));
  Scripts::Missions& missions = Load();
  // The first pass can place l0 alone; l1 and l2 enter with the second. The three slots are then
  // full, so l3 and l4 wait and send no event.
  EXPECT_EQ(Ids(missions.ActiveMissions), (std::vector<std::string>{"l0", "l1", "l2"}));
  EXPECT_EQ(Ids(missions.InactiveMissions), (std::vector<std::string>{"l3", "l4"}));
  EXPECT_EQ(CountSent("mission_started"), 3u);
}

TEST_F(MissionsTest, RowsOfOtherWorldsPrestigesBucketsAndCollectedIdsAreNeverBuilt) {
  MissionConfig otherWorld = Row("w", MissionType::CollectItem, 1);
  otherWorld.World = "festival";
  MissionConfig otherPrestige = Row("p", MissionType::CollectItem, 1);
  otherPrestige.Prestige = 1;
  MissionConfig otherBucket = Row("b", MissionType::CollectItem, 1);
  // AlwaysAdd is switched off in the two bucket rows so that the bucket decides whether they are
  // built.
  otherBucket.AlwaysAdd = false;
  otherBucket.Bucket = "B";
  MissionConfig noBucket = Row("n", MissionType::CollectItem, 1);
  noBucket.AlwaysAdd = false;  // the player has no bucket either: it matches
  config->Missions = {otherWorld, otherPrestige, otherBucket, noBucket, Row("done", MissionType::CollectItem, 1)};
  Scripts::WorldData record;
  record.CompletedMissions = {"done"};
  Scripts::Missions& missions = Load(record);
  EXPECT_EQ(Ids(missions.ActiveMissions), (std::vector<std::string>{"n"}));
  EXPECT_TRUE(missions.InactiveMissions.empty());
  ASSERT_EQ(Scripts::SaveGame::ActiveWorldData->Missions.size(), 1u) << "no record for a row that was skipped";
}

TEST_F(MissionsTest, AutoCompleteAppliesOnlyToANewRowOfAnExistingWorldAtLoad) {
  MissionConfig added = Row("added", MissionType::CollectItem, 4);
  added.AutoCompleteIfNew = true;
  config->Missions = {added};
  {
    Scripts::Missions& fresh = Load();
    EXPECT_EQ(fresh.ActiveMissions.at(0)->SaveData->MissionProgress, 0) << "a new world starts its goals empty";
  }
  Scripts::WorldData existing;
  // The completed id is what makes this an existing world. It matches no configured row, so it has
  // no other effect on the result.
  existing.CompletedMissions = {"old"};
  Scripts::Missions& missions = Load(existing);
  EXPECT_EQ(missions.ActiveMissions.at(0)->SaveData->MissionProgress, 4) << "a configuration update, already done";
  // After a collection the rebuild never fills a new goal.
  Scripts::SaveGame::ActiveWorldData->Missions.clear();
  missions.ReifyMissions(false);
  EXPECT_EQ(missions.ActiveMissions.at(0)->SaveData->MissionProgress, 0);
}

TEST_F(MissionsTest, ASavedActiveMissionStaysActiveEvenPastTheSlotCount) {
  // There is one slot but two records saved as active: the saved flag wins over the count, and "a"
  // waits although it comes first in the configuration.
  config->WorldPrestige[0].MaxActiveMissions = 1;
  config->Missions = {Row("a", MissionType::CollectItem, 1), Row("b", MissionType::CollectItem, 1),
                      Row("c", MissionType::CollectItem, 1)};
  Scripts::WorldData record;
  for (const char* id : {"b", "c"}) {
    Scripts::MissionSaveData saved;
    saved.MissionId = id;
    saved.Acitve = true;
    record.Missions.push_back(saved);
  }
  Scripts::Missions& missions = Load(record);
  EXPECT_EQ(missions.MaxActiveMissionCount, 1);
  EXPECT_EQ(Ids(missions.ActiveMissions), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(Ids(missions.InactiveMissions), (std::vector<std::string>{"a"}));
  // Restoring a saved mission is not a start. An event here would report the same start again at
  // every load.
  EXPECT_EQ(CountSent("mission_started"), 0u) << "nothing was activated by this load";
}

TEST_F(MissionsTest, AnEarnSoftCurrencyTargetComesFromTheIdleEstimateOrTheAllAutomatedOne) {
  std::vector<bool> asked;
  // The idle estimate of 0.5 is too small for a target, so a second call assumes that everything
  // is automated and gives 30 x 10 = 300 for the row's 30 seconds. The recorded flags, false and
  // then true, prove that the idle estimate is tried first.
  Scripts::MissionHookups::Calls().SimulateTimeAway = [&asked](double seconds, bool forceAutomated) {
    asked.push_back(forceAutomated);
    return forceAutomated ? seconds * 10 : 0.5;  // nothing runs on its own yet
  };
  config->Missions = {Row("soft", MissionType::EarnSoftCurrency, 30)};
  Scripts::Missions& missions = Load();
  const auto& mission = *missions.ActiveMissions.at(0);
  EXPECT_EQ(asked, (std::vector<bool>{false, true}));
  // The target is kept in the save record, and AmountRequired reads it there instead of the row's
  // 30.
  EXPECT_DOUBLE_EQ(mission.SaveData->MissionData, 300);
  EXPECT_DOUBLE_EQ(mission.AmountRequired(), 300) << "the computed views, not the seconds of the row";
}

TEST_F(MissionsTest, CollectingRecordsTheIdAtOnceAndASecondTapDoesNothing) {
  config->Missions = {Row("a", MissionType::CollectItem, 1), Row("b", MissionType::CollectItem, 1)};
  Scripts::Missions& missions = Load();
  Scripts::MissionInstance& mission = *missions.ActiveMissions.at(0);
  mission.SaveData->MissionProgress = 1;
  TestSupport::LogCapture log;
  missions.CompleteMission(mission);
  // The first call has set Completing, which stops this one. Otherwise the id, the event and the
  // entry in the completed list would each appear twice.
  missions.CompleteMission(mission);
  EXPECT_TRUE(mission.Completing);
  EXPECT_EQ(Scripts::SaveGame::ActiveWorldData->CompletedMissions, (std::vector<std::string>{"a"}));
  EXPECT_EQ(Scripts::SaveGame::ActiveWorldData->Missions.size(), 2u) << "the record waits for the server";
  EXPECT_EQ(CountSent("mission_collected"), 1u);
  EXPECT_EQ(Scripts::Missions::CompletedMissions().size(), 1u);
}

TEST_F(MissionsTest, CollectionsTheServerHasNotConfirmedDoNotOpenThePrestige) {
  config->Missions = {Row("a", MissionType::CollectItem, 1), Row("b", MissionType::CollectItem, 1),
                      Row("c", MissionType::CollectItem, 1)};
  Scripts::Missions& missions = Load();
  for (int i = 0; i < 2; ++i) {
    // Index i still finds the next goal, because a collected mission stays in ActiveMissions while
    // it waits for the server and the list does not shift.
    Scripts::MissionInstance& mission = *missions.ActiveMissions.at(i);
    mission.SaveData->MissionProgress = 1;
    missions.CompleteMission(mission);
  }
  ASSERT_EQ(Scripts::SaveGame::ActiveWorldData->CompletedMissions.size(), 2u);
  EXPECT_EQ(prestige->GetProgress(), (std::pair<int32_t, int32_t>{2, 2})) << "the bar shows both";
  EXPECT_FALSE(prestige->CanPrestige()) << "neither is confirmed: the server would refuse the prestige";

  // The server confirms one: its goal's record goes.
  auto& kept = Scripts::SaveGame::ActiveWorldData->Missions;
  // A collection counts as confirmed once its id is in CompletedMissions and no record with that
  // id is left in Missions. Dropping "a" gives 1 of the 2 needed, and dropping "b" opens the
  // prestige. The record of "c" does not block it, since "c" was not collected.
  std::erase_if(kept, [](const Scripts::MissionSaveData& m) { return m.MissionId == "a"; });
  EXPECT_EQ(Scripts::Prestige::ConfirmedCollections(*Scripts::SaveGame::ActiveWorldData), 1);
  EXPECT_FALSE(prestige->CanPrestige());
  std::erase_if(kept, [](const Scripts::MissionSaveData& m) { return m.MissionId == "b"; });
  EXPECT_TRUE(prestige->CanPrestige());
}

TEST_F(MissionsTest, AConfirmationSentAgainAddsOnlyWhatTheServerHolds) {
  Load();
  Backend::RunGrantResponse reply;
  // SOFT, main_Soft and main_Soft_Total have to go, while HA and SU stay. If one of the first
  // three were kept, a confirmation sent again would credit the same views a second time.
  reply.Currencies = {{"SOFT", 60}, {"main_Soft", 400}, {"main_Soft_Total", 400}, {"HA", 5}, {"SU", 2}};
  reply.ItemGrantResults.resize(1);
  reply.ItemGrantResults[0].ItemId = "vid_a";
  const Backend::RunGrantResponse held = Scripts::Missions::ServerHeldPart(reply);
  EXPECT_EQ(held.Currencies, (std::map<std::string, double>{{"HA", 5}, {"SU", 2}}))
      << "the views were credited on the device when it collected, and saved with the collection";
  ASSERT_EQ(held.ItemGrantResults.size(), 1u) << "cards are the server's";
}

}  // namespace
