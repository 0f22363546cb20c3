// The developers' drop check: the sample configuration's worlds, and a
// small broken world with one of each problem it must name.
#include <gtest/gtest.h>

#include <filesystem>

#include "backend/config/config.h"
#include "backend/config/config_folder.h"
#include "backend/config/config_loader.h"
#include "core/catalog.h"
#include "core/drop_check.h"
#include "core/worlds.h"
#include "server/items/server_catalog.h"
#include "server/server_module.h"
#include "tests/support/test_support.h"

namespace CoreTests {
namespace {

using Scripts::Configs::BundleCustomData;

// A currency the game's "common" package defines.
bool SampleCurrency(const std::string& code) {
  // A code counts as defined when a JSON file of that name exists; the file's contents are not
  // read here.
  return std::filesystem::exists(std::filesystem::path(VIDHOUSE_TEST_SOURCE_DIR) /
                                 "content/packages/common/definitions/CurrencyDefinition" / (code + ".json"));
}

// Runs the check on the project's own content: the tables are read from content/config and loaded
// into a Config component, and the items come from the server's catalog.
class SampleDropCheck : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // No server is started; the settings serve to find the catalog that belongs to this config
    // folder.
    Server::ServerSettings settings;
    settings.ConfigFolder = std::string(VIDHOUSE_TEST_SOURCE_DIR) + "/content/config";
    Scripts::Configs::ConfigFolder folder;
    ASSERT_TRUE(Scripts::Configs::ReadConfigFolder(settings.ConfigFolder, folder));
    Scripts::Configs::ConfigLoadInput input;
    input.AllConfigs = &folder.Tables;
    input.ConfigVersion = 1;
    input.GateApplies = false;
    auto* services = Engine::SceneObject::Create("Services");
    config = services->AddComponent<Scripts::Configs::Config>();
    Scripts::Configs::LoadConfigTables(*config, input);
    auto catalog = Server::ServerCatalog::For(settings);
    // The loop below dereferences the catalog, so a failed load has to end SetUp here.
    ASSERT_NE(catalog, nullptr);
    // Rekeys the catalog list by ItemId, the form the check's input takes; if an id appeared
    // twice, the later entry would win.
    for (const auto& item : catalog->Items) items[item.ItemId] = item;
  }
  // Checks one world's bundles while the main world stays "main", so an event world is checked
  // with the main world named beside it. The input points at the fixture's tables and items, which
  // outlive the call.
  std::vector<std::string> Check(const std::string& world, bool processAll) {
    Scripts::DropCheck::Input in;
    in.Tables = config;
    in.CatalogItems = &items;
    in.MainWorldId = "main";
    in.ConfigWorldId = world;
    in.ProcessAllItems = processAll;
    in.NumPrestigesToTest = 14;  // every prestige the main world's rates cover
    in.CurrencyDefined = SampleCurrency;
    return Scripts::DropCheck::Run(in);
  }

  Scripts::Configs::Config* config = nullptr;
  std::map<std::string, Backend::CatalogItem> items;
};

// Four runs: two worlds, each with and without every bundle. Comparing with an empty list rather
// than testing for emptiness makes a failure print the problem lines themselves.
TEST_F(SampleDropCheck, EveryWorldsBundlesOpenAndItsFreeCratesCostOneFreeCrate) {
  for (const char* world : {"main", "festival"})
    for (bool processAll : {false, true})
      EXPECT_EQ(Check(world, processAll), std::vector<std::string>{}) << world << (processAll ? ", every bundle" : "");
}

// One world with every problem, each named once.
class BrokenDropCheck : public ::testing::Test {
 protected:
  // Builds tables whose faults are planted one by one. Changing an id, a price or the order of the
  // missions here changes the lines that EveryProblemIsNamedOnceInCheckOrder expects.
  void SetUp() override {
    auto& rates = tables.PrestigeDropRates["main"];
    // Prestige 0 carries two faults for the Cards bundle: vid_gone is never added to the items,
    // and there is no RareVidling category. Key "001" is left out on purpose, so prestige 1 has no
    // rates at all.
    rates["000"]["CommonVidling"] = {{"vid_a", false, 1.0}, {"vid_gone", false, 1.0}};
    rates["002"]["CommonVidling"] = {{"vid_a", false, 1.0}};
    rates["003"]["CommonVidling"] = {{"vid_a", false, 1.0}};
    // The ids left out matter as much as those listed: vid_gone, biz_missing and FreeGone are
    // referred to elsewhere in this setup but have no catalog item.
    for (const char* id : {"vid_a", "biz_a", "FreeGood", "FreeUnpriced", "FreeTwo", "ShopBig", "ShopEventPack",
                           "ShopTutorialOverride"}) {
      Backend::CatalogItem item;
      item.ItemId = id;
      // Position 0 means the id starts with "Shop", so the three shop ids become bundles and the
      // rest, free crates included, become managers.
      item.ItemClass = std::string(id).find("Shop") == 0 ? "Bundle" : "Manager";
      items[id] = item;
    }
    // The accepted price is exactly 1 FC. FreeUnpriced gets no price and FreeTwo costs 2, so both
    // are reported, each with its own wording.
    items["FreeGood"].VirtualCurrencyPrices["FC"] = 1;
    items["FreeTwo"].VirtualCurrencyPrices["FC"] = 2;

    auto& bundles = tables.ConfigBundleData["main"];
    // SOFT is not among the codes that Check declares defined, yet no line is expected for it: the
    // check must accept it without that lookup.
    bundles["Cards"] = Crate({"CommonVidling", "RareVidling"}, {"SOFT", "HA"});
    bundles["Coins"] = Crate({}, {"ZZ"});
    bundles["Fixed"].HardcodedDrops.push_back({{1, 1, 1.0f, false}, "biz_missing"});
    // biz_a is in the catalog, so this drop must add no line; it shows that the missing neighbour
    // alone is reported.
    bundles["Fixed"].HardcodedDrops.push_back({{1, 1, 1.0f, false}, "biz_a"});
    // No mission rewards the three Shop bundles, so they can be reached only through the check's
    // shop handling or its every-bundle mode.
    bundles["ShopBig"] = Crate({"CommonVidling"}, {});
    bundles["ShopEventPack"] = Crate({}, {"EV"});
    bundles["ShopTutorialOverride"] = Crate({}, {"TT"});

    // The id is made from the reward alone, so repeated rewards share one: both Cards missions are
    // "m_Cards".
    auto mission = [&](const char* reward, int prestige, const char* world = "main") {
      Scripts::Configs::MissionConfig m;
      m.Id = std::string("m_") + reward;
      m.World = world;
      m.Prestige = prestige;
      m.RewardId = reward;
      tables.Missions.push_back(m);
    };
    mission("Cards", 0);
    mission("Cards", 0);    // the same bundle at the same prestige is checked once
    mission("Coins", 1);    // no rates at prestige 1
    mission("Missing", 0);  // no bundle data
    mission("Fixed", 0);
    mission("Missing", 0, "festival");  // another world's goal
    // One row for each prestige from 0 to 3, matching the four prestiges Check tests: a good
    // crate, one without a price, one with the wrong price and one missing from the catalog.
    for (auto [prestige, freeCrate] : {std::pair{0, "FreeGood"}, std::pair{1, "FreeUnpriced"},
                                       std::pair{2, "FreeTwo"}, std::pair{3, "FreeGone"}}) {
      Scripts::Configs::WorldPrestigeConfigs row;
      row.WorldId = "main";
      row.Prestige = prestige;
      row.FreeCrateBundleId = freeCrate;
      tables.WorldPrestige.push_back(row);
    }
  }
  // Makes a bundle with one chance drop holding one root. All categories go into a single card
  // drop and all currencies into a single list, with equal weights; an empty argument leaves that
  // part out, so a currency-only crate needs no category.
  static BundleCustomData Crate(std::vector<std::string> categories, std::vector<std::string> currencies) {
    BundleCustomData::RootDrop root;
    root.Weight = 1;
    if (!categories.empty()) {
      BundleCustomData::ManagerDrop cards;
      cards.Weight = 1;
      for (const auto& c : categories) {
        BundleCustomData::CategoryDrop drop;
        drop.Weight = 1;
        drop.Category = c;
        cards.Drops.push_back(drop);
      }
      root.Drops.Cards.push_back({cards});
    }
    if (!currencies.empty()) {
      std::vector<BundleCustomData::CurrencyDrop> list;
      for (const auto& code : currencies) {
        BundleCustomData::CurrencyDrop drop;
        drop.Weight = 1;
        drop.Drop = code;
        list.push_back(drop);
      }
      root.Drops.Currencies.push_back(list);
    }
    BundleCustomData bundle;
    bundle.ChanceDrops.push_back({1.0f, 1, {root}});
    return bundle;
  }
  // The defaults give the ordinary check, outside an event and without the every-bundle mode;
  // tests switch on one flag at a time.
  std::vector<std::string> Check(bool inEvent = false, bool processAll = false) {
    Scripts::DropCheck::Input in;
    in.Tables = &tables;
    in.CatalogItems = &items;
    in.MainWorldId = "main";
    in.ConfigWorldId = "main";
    in.InEvent = inEvent;
    in.ProcessAllItems = processAll;
    in.NumPrestigesToTest = 4;
    // Only HA is defined, so ZZ, EV and TT each mark the bundle that holds them.
    in.CurrencyDefined = [](const std::string& code) { return code == "HA"; };
    return Scripts::DropCheck::Run(in);
  }

  Scripts::Configs::ConfigTables tables;
  std::map<std::string, Backend::CatalogItem> items;
};

// Lines follow the order in which the missions were added, not their prestige: Coins at prestige 1
// comes before Missing at 0. Coins also shows that absent rates do not end a bundle's check, since
// its currency is still reported. The free crates come last, in row order. The repeated Cards
// mission and the festival mission add nothing.
TEST_F(BrokenDropCheck, EveryProblemIsNamedOnceInCheckOrder) {
  EXPECT_EQ(Check(), (std::vector<std::string>{
                         "Item vid_gone could not be found but is required by Cards",
                         "Prestige drop rates on prestige 0 do not have key RareVidling but Cards requires it.",
                         "No prestige 001 found for world main",
                         "Currency ZZ is not defined in game definitions but is required by Coins",
                         "Missing does not have bundle data",
                         "Item biz_missing could not be found but is required by Fixed",
                         "Free crate FreeUnpriced isn't configured properly",
                         "Free crate FreeTwo price isn't configured properly",
                         "Free crate FreeGone isn't in catalog!",
                     }));
}

TEST_F(BrokenDropCheck, EventShopBundlesOnlyDuringAnEventAndTutorialOverridesOnlyWhenAskedForAll) {
  // Looks for one whole line and ignores the others, because these runs also report the faults
  // found by the ordinary check.
  auto has = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  const std::string eventLine = "Currency EV is not defined in game definitions but is required by ShopEventPack";
  const std::string tutorialLine = "Currency TT is not defined in game definitions but is required by ShopTutorialOverride";
  EXPECT_FALSE(has(Check(false, false), eventLine));
  EXPECT_TRUE(has(Check(true, false), eventLine));
  EXPECT_FALSE(has(Check(false, false), tutorialLine));
  const auto all = Check(false, true);
  EXPECT_TRUE(has(all, tutorialLine));
  // Every bundle at every tested prestige: ShopBig at prestige 1 has no rates.
  EXPECT_TRUE(has(all, "No prestige 001 found for world main"));
}

// The broken missions and free crates are still in place, so getting a single line proves that the
// check returned before reaching them.
TEST_F(BrokenDropCheck, AWorldWithoutDropRatesStopsAtOnce) {
  tables.PrestigeDropRates.clear();
  EXPECT_EQ(Check(), std::vector<std::string>{"No prestige drop rates defined for this world"});
}

class DropCheckOnTheGame : public TestSupport::EngineTest {};

// Covers the path through the Catalog component: ValidateWorldDrops takes no arguments and has to
// find the tables and the active world through the other components.
TEST_F(DropCheckOnTheGame, TheCatalogLogsEachLineAsAnError) {
  TestSupport::LogCapture log;
  auto* services = Engine::SceneObject::Create("Services");
  auto* config = services->AddComponent<Scripts::Configs::Config>();
  auto* worlds = services->AddComponent<Scripts::Worlds>();
  auto* catalog = services->AddComponent<Scripts::Catalog>();
  Scripts::Configs::WorldConfig main;
  main.Id = main.ConfigId = "main";
  worlds->ActiveWorldConfig = main;
  // An empty category is enough for the world to count as having rates; without this entry the
  // check would stop at its first line and never reach the mission.
  config->PrestigeDropRates["main"]["000"]["CommonVidling"] = {};
  Scripts::Configs::MissionConfig m;
  m.World = "main";
  m.RewardId = "Nowhere";
  config->Missions.push_back(m);
  const auto lines = catalog->ValidateWorldDrops();
  EXPECT_EQ(lines, std::vector<std::string>{"Nowhere does not have bundle data"});
  // The line must be both returned and logged, and logged exactly once.
  EXPECT_EQ(log.Count("Nowhere does not have bundle data"), 1u);
}

}  // namespace
}  // namespace CoreTests
