// Configuration parsing: the sample game parses cleanly, the dictionary
// sheets and events follow their rules, the modifier touches exactly its
// fields, the forced-update gate, and bad input.
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/config/config_folder.h"
#include "backend/config/config_loader.h"
#include "tests/support/test_support.h"

namespace {

using namespace Scripts;
using namespace Scripts::Configs;
using Json = nlohmann::json;

// Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and so cannot be used in a
// function that returns one. On failure the test goes on with whatever the folder holds. The &&
// keeps a null pointer from reaching the path constructor.
ConfigFolder SampleFolder() {
  const char* source = std::getenv("VIDHOUSE_SOURCE_DIR");
  ConfigFolder folder;
  EXPECT_TRUE(source && ReadConfigFolder(std::filesystem::path(source) / "content" / "config", folder));
  return folder;
}

struct Loaded {
  ConfigTables Tables;
  ConfigLoadReport Report;
};

// Runs the loader once and returns both the tables and its report. The input holds only a pointer
// to `tables`, so the map must live until LoadConfigTables returns; a temporary from Tables()
// does. The gate applies by default, yet it stays open because Tables() leaves UpdateConfigs
// empty.
Loaded Load(const std::map<std::string, std::string>& tables, std::optional<std::string> stats = "{}",
            bool gateApplies = true, std::string appVersion = "1.0.0") {
  Loaded out;
  ConfigLoadInput input;
  input.AllConfigs = &tables;
  input.YoutubeStats = std::move(stats);
  input.AppVersion = std::move(appVersion);
  input.GateApplies = gateApplies;
  out.Report = LoadConfigTables(out.Tables, input);
  return out;
}

// Every table present and empty, with `changes` laid over.
std::map<std::string, std::string> Tables(std::map<std::string, std::string> changes) {
  std::map<std::string, std::string> t;
  for (const auto& key : TitleDataKeys()) t[key] = "[]";
  // These tables are objects, so an empty list would be the wrong shape for them and could add
  // errors that a test did not ask for.
  for (const char* objectTable : {"UpdateConfigs", "PrestigeDropRates", "BundleData", "Stores", "GameSettings"})
    t[objectTable] = "{}";
  t["ConfigVersion"] = "1";
  // A change replaces the whole text of its table; nothing is merged row by row.
  for (auto& [k, v] : changes) t[k] = v;
  return t;
}

TEST(ConfigTables, SampleConfigurationParsesWithoutAComplaint) {
  ConfigFolder folder = SampleFolder();
  TestSupport::LogCapture log;
  Loaded l = Load(folder.Tables, folder.TitleData.at("YoutubeStats"));
  // Calling front() on an empty list would be undefined, but gtest evaluates the streamed text
  // only when the check fails, and then the list has an entry.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
  EXPECT_EQ(l.Report.Errors, 0);
  EXPECT_EQ(folder.Tables.size(), TitleDataKeys().size());

  const ConfigTables& t = l.Tables;
  int mainRooms = 0;
  for (const auto& g : t.GeneratorSlots) mainRooms += g.World == "main";
  EXPECT_EQ(mainRooms, 10);
  for (int p = 0; p <= 12; ++p) {
    // The slots are keyed by world and prestige together. The assertion comes first because at()
    // on the next line throws on a missing key.
    ASSERT_TRUE(t.Prestiges.contains({"main", p})) << p;
    // Each of the 13 prestiges, 0 to 12, has to define as many slots as the main world has rooms.
    EXPECT_EQ(t.Prestiges.at({"main", p}).size(), 10u);
  }
  std::set<MissionType> types;
  for (const auto& m : t.Missions) types.insert(m.MissionType);
  // The sample uses every kind the game can advance; the generator leaves
  // out the kinds nothing advances yet (tools/config_gen/content_check.py).
  EXPECT_FALSE(types.contains(MissionType::INVALID));
  // A lower bound rather than an exact count, so the sample may gain further kinds without
  // breaking the test.
  EXPECT_GE(types.size(), 13u);
  EXPECT_EQ(t.Events.size(), 4u);
  for (const auto& [id, e] : t.Events) {
    EXPECT_FALSE(e.ProgressRewards.empty()) << id;
    EXPECT_FALSE(e.PlacingRewards.empty()) << id;
  }
  EXPECT_FALSE(t.Managers.empty());
  EXPECT_FALSE(t.Businesses.empty());
  EXPECT_FALSE(t.Gear.empty());
  EXPECT_TRUE(t.ConfigBundleData.contains("main"));
  // "012" is the three-digit key for prestige 12, the last one checked in the loop above.
  EXPECT_TRUE(t.PrestigeDropRates.at("main").contains("012"));
  EXPECT_FALSE(t.VidlingStats.empty());
  bool house = false;
  for (const auto& s : t.SubRewards) house |= s.IsHouse();
  EXPECT_TRUE(house);
}

// Every bundle, mission reward and drop category the sample names exists.
TEST(ConfigTables, SampleReferencesResolve) {
  ConfigFolder folder = SampleFolder();
  Loaded l = Load(folder.Tables, folder.TitleData.at("YoutubeStats"));
  // All reward names are looked up among the main world's bundles, including those that come from
  // events.
  const auto& bundles = l.Tables.ConfigBundleData.at("main");
  for (const auto& m : l.Tables.Missions) EXPECT_TRUE(bundles.contains(m.RewardId)) << m.Id;
  for (const auto& w : l.Tables.WorldPrestige) {
    EXPECT_TRUE(bundles.contains(w.PrestigeReward)) << w.PrestigeReward;
    EXPECT_TRUE(bundles.contains(w.FreeCrateBundleId)) << w.FreeCrateBundleId;
  }
  for (const auto& [id, e] : l.Tables.Events)
    for (const auto& r : e.ProgressRewards) EXPECT_TRUE(bundles.contains(r.Reward)) << r.Reward;
  // House entries are left out, as their RewardId is not required to name a bundle.
  for (const auto& s : l.Tables.SubRewards)
    if (!s.IsHouse()) {
      EXPECT_TRUE(bundles.contains(s.RewardId)) << s.RewardId;
    }
  // The loader splits items into three maps by type, and a drop carries only an id, so finding it
  // in one of them is enough.
  for (const auto& [prestige, categories] : l.Tables.PrestigeDropRates.at("main"))
    for (const auto& [category, drops] : categories)
      for (const auto& d : drops)
        EXPECT_TRUE(l.Tables.Managers.contains(d.Drop) || l.Tables.Businesses.contains(d.Drop) ||
                    l.Tables.Gear.contains(d.Drop))
            << d.Drop;
  // Walks each bundle's chance drops down to the categories they pick from. These are looked up
  // under "000", the key for prestige 0, so a category that first appears at a later prestige
  // fails here.
  for (const auto& [id, b] : bundles)
    for (const auto& chance : b.ChanceDrops)
      for (const auto& root : chance.Drops)
        for (const auto& cards : root.Drops.Cards)
          for (const auto& pick : cards)
            for (const auto& cat : pick.Drops)
              EXPECT_TRUE(l.Tables.PrestigeDropRates.at("main").at("000").contains(cat.Category)) << id << " " << cat.Category;
}

// The expected values are three quarters of the input: 100 becomes 75, 8 becomes 6, 4 becomes 3, 2
// becomes 1.5, and the automation cost 1000 becomes 750. Coefficient, production time and
// automating level must come through unchanged, since scaling them too would alter growth, speed
// and unlocks. The rows mix JSON numbers with numeric text because both have to be read.
TEST(ConfigTables, ModifierScalesExactlyTheEconomyFields) {
  Loaded l = Load(Tables({
      {"GeneratorSlots", R"([{"World":"w","Id":"g","InitialCost":100,"Coefficient":1.5,"ProductionTime":"3",
                            "RevenueBase":"8","Mult":4,"Add":2}])"},
      {"Prestiges", R"([{"World":"w","Prestige":"0","Id":"g","AutomatingManager":"v","AutomatingLevel":"2",
                       "AutomationCost":"1000"}])"},
  }));
  ASSERT_EQ(l.Tables.GeneratorSlots.size(), 1u);
  const GeneratorStatConfig& g = l.Tables.GeneratorSlots[0];
  EXPECT_DOUBLE_EQ(g.InitialCost, 75);
  EXPECT_DOUBLE_EQ(g.RevenueBase, 6);
  EXPECT_DOUBLE_EQ(g.Mult, 3);
  EXPECT_DOUBLE_EQ(g.Add, 1.5);
  EXPECT_DOUBLE_EQ(g.Coefficient, 1.5);
  EXPECT_FLOAT_EQ(g.ProductionTime, 3);
  const GeneratorSlotDefinition& s = l.Tables.Prestiges.at({"w", 0}).at(0);
  EXPECT_DOUBLE_EQ(s.AutomationCost, 750);
  EXPECT_EQ(s.AutomatingLevel, 2);
}

TEST(ConfigTables, PrestigeMilestonesAreRunningProducts) {
  TestSupport::LogCapture log;
  Loaded l = Load(Tables({{"Prestiges", R"([
      {"World":"w","Prestige":"0","Id":"a","100":"2","Notes":"","10":"1","50":"1.5","25":"","AutomationCost":"0"},
      {"World":"w","Prestige":"0","Id":"b","10":"x","AutomationCost":"0"},
      {"World":"w","Prestige":"2","Id":"c","AutomationCost":"0"}])"}}));
  const auto& slots = l.Tables.Prestiges.at({"w", 0});
  ASSERT_EQ(slots.size(), 2u);
  // Slots are numbered by row order within one world and prestige, and the count starts again for
  // the next prestige, as the check on prestige 2 below shows.
  EXPECT_EQ(slots[0].Slot, 0);
  EXPECT_EQ(slots[1].Slot, 1);
  using M = std::vector<std::pair<uint32_t, double>>;
  // Number columns are taken in numeric order, although 100 comes first in the row and would also
  // sort before 50 as text. The factor 1 at 10 and the empty cell at 25 leave no entry. 50 gives
  // 1.5, and 100 gives 1.5 * 2 = 3.
  EXPECT_EQ(slots[0].Milestone, (M{{50, 1.5}, {100, 3.0}}));
  EXPECT_TRUE(log.Contains("Could not parse key Notes"));
  EXPECT_TRUE(log.Contains("Could not parse key 10's value"));
  EXPECT_EQ(slots[1].Id, "b");  // the rest of the row still loads
  // A prestige without rows gets no entry; the gap between 0 and 2 is not filled.
  EXPECT_FALSE(l.Tables.Prestiges.contains({"w", 1}));
  EXPECT_EQ(l.Tables.Prestiges.at({"w", 2})[0].Slot, 0);
}

TEST(ConfigTables, ItemsShareOneSheet) {
  // Builds a complete item row in which every cell is text. The gear columns are filled only for
  // the Gear type and stay empty for the others.
  auto row = [](std::string id, std::string type, std::string level, std::string money, std::string name,
                std::string rarity = "Rare") {
    return Json{{"Id", id}, {"Type", type}, {"World", "w"}, {"Rarity", rarity}, {"AffectId", "g"},
                {"UnlockPrestige", "1"}, {"DisplayIcon", id}, {"DisplayName", name}, {"SkinName", ""},
                {"LinkBackURL", ""}, {"GearSlot", type == "Gear" ? "Shoes" : ""}, {"GearSex", type == "Gear" ? "Uni" : ""},
                {"GearColourable", type == "Gear" ? "TRUE" : ""}, {"GearIsDefault", ""},
                {"StartMoneyMultiplier", money}, {"RepeatMoneyMultiplier", "1"}, {"StartTimeMultiplier", "0.9"},
                {"RepeatTimeMultiplier", "1"}, {"Level", level}};
  };
  // Item v has one row for level 0 and two for level 5, the second with another multiplier and
  // name. The Hat row has a type the loader does not know, and item m has an unknown rarity.
  Json sheet = Json::array({row("v", "Manager", "0", "1", "Vee"), row("v", "Manager", "5", "2", "Vee"),
                            row("v", "Manager", "5", "9", "Vee Two"), row("b", "Business", "0", "3", "Bee"),
                            row("s", "Gear", "0", "1", "Shoe"), row("h", "Hat", "0", "1", "Hat"),
                            row("m", "Manager", "0", "1", "Mystery", "Mythic")});
  TestSupport::LogCapture log;
  Loaded l = Load(Tables({{"Managers", sheet.dump()}}));
  const ItemDefinition& v = l.Tables.Managers.at("v");
  // Levels 0 and 5 give two steps; the repeated level 5 adds no third one.
  ASSERT_EQ(v.Multipliers.size(), 2u);
  EXPECT_DOUBLE_EQ(std::get<0>(v.Multipliers[1].second), 2);  // the first row of a step wins
  EXPECT_EQ(v.DisplayName, "Vee Two");                        // descriptive cells of later rows apply
  // The message is matched letter by letter, including its spelling of "mutliplier".
  EXPECT_EQ(log.Count("Item v already contains mutliplier 5"), 1u);
  // The repeated step is the only warning, so neither the Hat row nor the Mythic rarity may be
  // logged at that level.
  EXPECT_EQ(log.Warnings().size(), 1u);
  EXPECT_EQ(v.Rarity, Rarity::Rare);
  EXPECT_EQ(v.UnlockPrestige, 1);
  EXPECT_TRUE(l.Tables.Businesses.contains("b"));
  const ItemDefinition& s = l.Tables.Gear.at("s");
  EXPECT_EQ(s.GearSlot, GearSlot::Shoes);
  EXPECT_EQ(s.GearSex, Sex::Uni);
  EXPECT_TRUE(s.GearColourable);
  EXPECT_TRUE(log.Contains("Unhandled type: Hat"));
  EXPECT_FALSE(l.Tables.Managers.contains("h"));
  // An unknown rarity is an error; the item keeps the default rarity and its other cells.
  EXPECT_TRUE(log.Contains("Rarity \"Mythic\" is not a valid name"));
  EXPECT_EQ(l.Tables.Managers.at("m").Rarity, Rarity::INVALID);
  EXPECT_EQ(l.Tables.Managers.at("m").DisplayName, "Mystery");
}

TEST(ConfigTables, CostsKeepRowOrder) {
  Loaded l = Load(Tables({{"Costs", R"([
      {"World":"W","Type":"Manager","Rarity":"Rare","CardCost":"5","Cost":"100"},
      {"World":"W","Type":"Manager","Rarity":"Rare","CardCost":"10","Cost":"250"},
      {"World":"W","Type":"Manager","Rarity":"Shiny","CardCost":"10","Cost":"250"},
      {"World":"W","Type":"Gear","Rarity":"Epic","CardCost":"ten","Cost":"250"}])"}}));
  using Costs = std::vector<RankCost>;
  // Costs are grouped by world, item type and rarity, and each list keeps the order of its rows,
  // so reordering the sheet would change the list.
  EXPECT_EQ(l.Tables.Costs.at({"W", ItemType::Manager, Rarity::Rare}), (Costs{{5, 100}, {10, 250}}));
  // The Shiny and "ten" rows are dropped whole. Not even an empty list may be left for Gear and
  // Epic, and each row counts as one error.
  EXPECT_EQ(l.Tables.Costs.size(), 1u);
  EXPECT_EQ(l.Report.Errors, 2);
}

std::string EventRows(const std::vector<Json>& rows) { return Json(rows).dump(); }

// A row with start and end times opens an event; the reward rows that follow refer to it by the
// same Id.
Json Header(std::string id, std::string start, std::string end) {
  return {{"Id", id}, {"EventName", id + " name"}, {"Weekly", "TRUE"}, {"StartTime", start}, {"EndTime", end},
          {"SecondaryCurrency", "FS"}};
}
// The reward and its name are derived from the trophies so that messages can be traced to a row:
// "300" gives R300 and N300. An empty placing makes it a progress reward, and a filled one makes
// it a placing reward.
Json Reward(std::string id, std::string trophies, std::string placing = "", std::string overview = "True") {
  return {{"Id", id}, {"Trophies", trophies}, {"Reward", "R" + trophies}, {"RewardName", "N" + trophies},
          {"Placing", placing}, {"ShowInOverview", overview}};
}

TEST(ConfigTables, EventsFromHeaderAndRewardRows) {
  TestSupport::LogCapture log;
  Loaded l = Load(Tables({{"Events", EventRows({
      Reward("e", "50"),  // before its header: ignored with the lookup assertion
      Header("e", "2026/12/20 12:00", "2026/12/24 12:00"),
      Reward("e", "300"), Reward("e", "100", "", "yes"), Reward("e", "200"), Reward("e", "1", "1"),
      Reward("e", "lots"),
      Json{{"Id", "e"}, {"Trophies", "5"}, {"NotificationId", "push"}},
      Header("bad", "2026/12/20 12:00", "2026/13/01 00:00"), Reward("bad", "10")})}}));
  ASSERT_TRUE(l.Tables.Events.contains("e"));
  const EventConfig& e = l.Tables.Events.at("e");
  // The sheet's time text carries no zone, and the fixed number requires it to be read as UTC on
  // whatever machine runs the test.
  EXPECT_DOUBLE_EQ(e.Start, 1797768000);  // 2026-12-20 12:00 UTC
  EXPECT_TRUE(e.Weekly);
  std::vector<int> ids;
  for (const auto& r : e.ProgressRewards) ids.push_back(r.Identifier);
  // The identifier is the trophy count, and the rows given as 300, 100, 200 come out sorted.
  // Missing from the list are the 50 that came before its header, the row with a placing, the
  // unreadable "lots" and the notification row with 5 trophies.
  EXPECT_EQ(ids, (std::vector<int>{100, 200, 300}));
  // After sorting, the first entry is the 100 row, whose "yes" does not count as true; the "True"
  // of the 200 row does.
  EXPECT_FALSE(e.ProgressRewards[0].ShowInOverview);
  EXPECT_TRUE(e.ProgressRewards[1].ShowInOverview);
  ASSERT_EQ(e.PlacingRewards.size(), 1u);
  EXPECT_EQ(e.PlacingRewards[0].Placing, "1");
  EXPECT_TRUE(log.Contains("Could not read trophies from reward row Nlots"));
  // Month 13 cannot be parsed, and one bad time removes the whole event rather than leaving it
  // without an end.
  EXPECT_TRUE(log.Contains("Failed to parse end time for event: bad, 2026/13/01 00:00... Removing from event list"));
  EXPECT_FALSE(l.Tables.Events.contains("bad"));
  // Two reward rows find no event: the 50 ahead of its header, and the 10 for "bad", which has
  // been removed by then.
  EXPECT_EQ(log.Count("Error getting value from dictionary. Key: "), 2u);
}

// The gate: which tables a build parses.
TEST(ConfigTables, ForcedUpdateGate) {
  struct Case {
    bool Force;
    bool Listed;
    bool GateApplies;  // a release build, not the editor
    bool Stops;
  };
  const Case cases[] = {
      {false, false, true, false}, {true, true, true, false}, {true, false, true, true},
      {true, false, false, false}, {false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Force << c.Listed << c.GateApplies);
    // Load uses app version 1.0.0, so the first list contains it and the second does not.
    Json update = {{"Force", c.Force}, {"AcceptableVersions", c.Listed ? Json{"0.9", "1.0.0"} : Json{"1.0.1"}}};
    Loaded l = Load(Tables({{"UpdateConfigs", update.dump()},
                            {"Worlds", R"([{"Id":"main","ConfigId":"main"}])"},
                            {"BundleData", R"({"main":{"Crate":{}}})"},
                            {"PrestigeDropRates", R"({"main":{"000":{}}})"}}),
                    R"({"vid":{"subscriberCount":5}})", c.GateApplies);
    // Loading stops only when all three conditions meet: an update is forced, the version is not
    // listed and the gate applies. Each of the other rows breaks at least one of them.
    EXPECT_EQ(l.Report.StoppedForUpdate, c.Stops);
    // UpdateRequired, called on its own with the parsed record, must agree with what the loader
    // decided.
    EXPECT_EQ(UpdateRequired(l.Tables.UpdateConfigs, "1.0.0", c.GateApplies), c.Stops);
    // Always parsed: the update record, the creator stats and the drop tables.
    EXPECT_EQ(l.Tables.UpdateConfigs.Force, c.Force);
    EXPECT_EQ(l.Tables.VidlingStats.at("vid").subscriberCount, 5);
    EXPECT_TRUE(l.Tables.ConfigBundleData.contains("main"));
    EXPECT_TRUE(l.Tables.PrestigeDropRates.contains("main"));
    // Worlds stands for the tables behind the gate: it is filled when loading goes on and empty
    // when it stops.
    EXPECT_EQ(l.Tables.Worlds.empty(), c.Stops);
  }
  // The version text must match exactly.
  EXPECT_TRUE(UpdateRequired({{"1.0.0 "}, true, "", ""}, "1.0.0", true));
  EXPECT_TRUE(UpdateRequired({{"1.0.0"}, true, "", ""}, "1.0.0-Beta", true));
}

TEST(ConfigTables, BadInputIsReportedAndCostsNothingElse) {
  TestSupport::LogCapture log;
  Loaded l = Load(Tables({
      {"Worlds", R"([{"Id":"main","ConfigId":"main"},{"Id":"ev)"},  // truncated
      {"Missions", R"([{"Id":"m1","Prestige":"two","AmountRequired":"5","AlwaysAdd":"true"},
                      {"Id":"m2","MissionType":"Bogus","AmountRequired":7},
                      {"Id":"m3","MissionType":"EarnCurrency","Prestige":3}, 17])"},
      {"DailyDeals", R"({"Rarity":"Rare"})"},  // not a list
      {"Tutorial", R"([{"Step":"a"},{"Step":"b","MaxPrestige":"5","Required":"False"}])"},
  }));
  EXPECT_TRUE(log.Contains("Could not parse table Worlds: the text is not valid JSON"));
  // A text that breaks off yields no rows at all, not even the complete one ahead of the break.
  EXPECT_TRUE(l.Tables.Worlds.empty());
  // The sheet has four entries. The bare 17 is skipped, while m1 and m2 stay in spite of one bad
  // cell each.
  ASSERT_EQ(l.Tables.Missions.size(), 3u);
  EXPECT_TRUE(log.Contains("Could not read table Missions field '[0].Prestige': expected a whole number, got \"two\""));
  // A cell that cannot be read leaves the field at its default, and the cells after it are still
  // applied: here 0 for the prestige, then 5 and true from text.
  EXPECT_EQ(l.Tables.Missions[0].Prestige, 0);
  EXPECT_DOUBLE_EQ(l.Tables.Missions[0].AmountRequired, 5);
  EXPECT_TRUE(l.Tables.Missions[0].AlwaysAdd);
  EXPECT_TRUE(log.Contains("Could not read table Missions field '[1].MissionType': unknown name \"Bogus\""));
  EXPECT_EQ(l.Tables.Missions[1].MissionType, MissionType::INVALID);
  // A JSON number is accepted as well as numeric text, and it is read even though the mission type
  // in the same row failed.
  EXPECT_DOUBLE_EQ(l.Tables.Missions[1].AmountRequired, 7);
  EXPECT_EQ(l.Tables.Missions[2].MissionType, MissionType::EarnCurrency);
  EXPECT_TRUE(log.Contains("Could not read table Missions row 3: expected an object"));
  EXPECT_TRUE(log.Contains("Could not read table DailyDeals: expected a list of rows"));
  ASSERT_EQ(l.Tables.TutorialSteps.size(), 2u);
  // The first step has no MaxPrestige cell, so its default of 100 stays; a missing cell is not an
  // error.
  EXPECT_EQ(l.Tables.TutorialSteps[0].MaxPrestige, 100);
  EXPECT_EQ(l.Tables.TutorialSteps[1].MaxPrestige, 5);
  // One error each for the Worlds text, the prestige "two", the type "Bogus", the row 17 and the
  // DailyDeals object.
  EXPECT_EQ(l.Report.Errors, 5);

  // A missing table says so; the others load.
  log.Clear();
  auto tables = Tables({{"Worlds", R"([{"Id":"main"}])"}});
  // Tables() puts in every key, so the table has to be erased to be missing; an empty list would
  // load without complaint.
  tables.erase("Costs");
  Loaded m = Load(tables);
  EXPECT_TRUE(log.Contains("Configuration table Costs is missing"));
  EXPECT_EQ(m.Tables.Worlds.size(), 1u);
}

}  // namespace

namespace {

// The drop tables are looked up by this text, such as "000" and "012" in the sample, so the
// padding must match the sheet's keys exactly. 7 gets two zeros, 12 gets one, and 123 is already
// full width.
TEST(ConfigTables, PrestigeDropKeysHaveThreeDigits) {
  using Scripts::Configs::PrestigeDropKey;
  EXPECT_EQ(PrestigeDropKey(0), "000");
  EXPECT_EQ(PrestigeDropKey(7), "007");
  EXPECT_EQ(PrestigeDropKey(12), "012");
  EXPECT_EQ(PrestigeDropKey(123), "123");
}

}  // namespace
