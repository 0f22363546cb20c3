// The sample configuration, walked as a player would: every world from
// prestige 0 to the last prestige its goals can reach has its slot rows, its
// world prestige row and its drop-rate key; rewards name things that exist;
// and no one-off event runs so long that the weekly event never gets a turn.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

fs::path Source() { return fs::path(VIDHOUSE_TEST_SOURCE_DIR); }

Json Table(const std::string& name) {
  std::ifstream in(Source() / "content/config/tables" / (name + ".json"));
  return Json::parse(in, nullptr, false);
}

// "2026/12/20 12:00" as minutes since year 0 (enough to compare and subtract days).
int64_t Minutes(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  std::sscanf(text.c_str(), "%d/%d/%d %d:%d", &y, &mo, &d, &h, &mi);
  return ((static_cast<int64_t>(y) * 372 + mo * 31 + d) * 24 + h) * 60 + mi;
}

TEST(SampleConfigWalk, EveryReachablePrestigeOfEveryWorldHasItsRows) {
  const Json worlds = Table("Worlds"), worldPrestige = Table("WorldPrestige"), slots = Table("Prestiges"),
             missions = Table("Missions"), drops = Table("PrestigeDropRates");
  ASSERT_TRUE(worlds.is_array() && worldPrestige.is_array() && slots.is_array() && missions.is_array() &&
              drops.is_object());
  const Json& mainDrops = drops["main"];
  std::set<std::string> walked;
  for (const auto& world : worlds) {
    const std::string id = world["ConfigId"];
    if (!walked.insert(id).second) continue;
    int last = -1;
    for (int p = 0; p < 1000; ++p) {
      SCOPED_TRACE(fmt::format("world {} prestige {}", id, p));
      const Json* rule = nullptr;
      for (const auto& row : worldPrestige)
        if (row["WorldId"] == id && row["Prestige"] == p) rule = &row;
      ASSERT_NE(rule, nullptr) << "no world prestige row";
      int slotRows = 0;
      for (const auto& row : slots) slotRows += row["World"] == id && row["Prestige"] == std::to_string(p);
      EXPECT_GT(slotRows, 0) << "no generator slot rows";
      EXPECT_TRUE(mainDrops.contains(fmt::format("{:03}", p))) << "no drop-rate key";
      int goals = 0;
      for (const auto& row : missions) goals += row["World"] == id && row["Prestige"] == p && row["AlwaysAdd"] == true;
      last = p;
      if (goals < (*rule)["PrestigeCost"].get<int>()) break;  // this prestige's goals cannot reach the next
    }
    EXPECT_GE(last, 1) << id << " never prestiges";
    EXPECT_LT(last, 1000) << id << " prestiges for ever";
  }
}

TEST(SampleConfigWalk, TrophyRoadHousesExistAndTheWeeklyEventGetsATurn) {
  for (const auto& reward : Table("SubRewards")) {
    const std::string id = reward["RewardId"];
    if (id.rfind("House", 0) != 0) continue;
    EXPECT_TRUE(fs::exists(Source() / "content/packages/main-world/definitions/HouseDefinition" / (id + ".json")))
        << id << " has no house definition";
  }
  for (const auto& row : Table("Events")) {
    if (row["StartTime"] == "" || row["Weekly"] == true) continue;
    const int64_t days = (Minutes(row["EndTime"]) - Minutes(row["StartTime"])) / (24 * 60);
    EXPECT_LE(days, 60) << row["Id"] << " runs " << days << " days; the weekly event waits behind it";
  }
}

}  // namespace
