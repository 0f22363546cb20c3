// "RankUpManager" and "PurchaseManager" from the server's own state.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/server/items_fixture.h"

namespace {

using ServerTests::Json;

class VidlingFunctionsTest : public ServerTests::ItemsServerFixture {
 protected:
  void SetUp() override {
    StartItemsServer();
    std::tie(player, ticket) = LoginDevice("device-vidlings");
  }
  Json World(Json args) {
    args["WorldId"] = "main";
    args["NonConfigWorldId"] = "main";
    return args;
  }
  ServerTests::Reply Give(const std::string& item, int count) {
    return Call("TestGive", ticket, Json{{"ItemId", item}, {"Count", count}});
  }
  void GiveCurrency(const std::string& code, int64_t amount) {
    Call("TestGive", ticket, Json{{"Currency", code}, {"Amount", amount}});
  }
  // (rank, cards) of the owned stack, or (-1, 0) when not owned.
  std::pair<int, int64_t> Stack(const std::string& item) {
    const Json inventory = Fetch(ticket)["Inventory"];
    for (const auto& i : inventory)
      if (i["ItemId"] == item) {
        const auto& rank = i["CustomData"]["Rank"];
        return {rank.is_string() ? std::stoi(rank.get<std::string>()) : rank.get<int>(), i.value("RemainingUses", 1)};
      }
    return {-1, 0};
  }
  int64_t Balance(const std::string& code) { return Fetch(ticket)["Currencies"].value(code, int64_t{0}); }

  std::string player, ticket;
};

TEST_F(VidlingFunctionsTest, RankUpTakesCardsAndPriceAndStoresTheNextRank) {
  ASSERT_TRUE(Give("vid_ava", 4).Body["Success"]);  // 3 spare cards; rank 0 -> 1 needs 2 and 5 SC
  GiveCurrency("SC", 7);
  auto reply = Call("RankUpManager", ticket, World({{"ManagerId", "vid_ava"}}));
  ASSERT_TRUE(reply.Body["Success"]) << reply.Body.dump();
  EXPECT_EQ(reply.Body["Payload"]["Rank"], 1);
  EXPECT_EQ(Stack("vid_ava"), (std::pair<int, int64_t>{1, 2}));
  EXPECT_EQ(Balance("SC"), 2);
}

TEST_F(VidlingFunctionsTest, RankUpRefusalsChangeNothingAndReload) {
  ASSERT_TRUE(Give("vid_ava", 2).Body["Success"]);  // one spare card: too few for rank 1
  ASSERT_TRUE(Give("fvid_0", 10).Body["Success"]);
  GiveCurrency("SC", 100);
  struct Case {
    const char* Name;
    Json Args;
  };
  const Case cases[] = {
      {"cards short", World({{"ManagerId", "vid_ava"}})},
      {"unowned", World({{"ManagerId", "vid_ben"}})},
      {"another world's item", World({{"ManagerId", "fvid_0"}})},
      {"unknown item", World({{"ManagerId", "nope"}})},
      {"no world", Json{{"ManagerId", "vid_ava"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto reply = Call("RankUpManager", ticket, c.Args);
    EXPECT_FALSE(reply.Body["Success"]);
    EXPECT_TRUE(reply.Body["ShouldClientReload"]);
  }
  EXPECT_EQ(Stack("vid_ava"), (std::pair<int, int64_t>{0, 2}));
  EXPECT_EQ(Balance("SC"), 100);

  // Too little secondary currency, then the last rank of the list.
  ASSERT_TRUE(Give("vid_ava", 500).Body["Success"]);
  auto poor = Call("RankUpManager", ticket, World({{"ManagerId", "vid_ava"}}));
  ASSERT_TRUE(poor.Body["Success"]) << poor.Body.dump();
  GiveCurrency("SC", -Balance("SC"));
  EXPECT_FALSE(Call("RankUpManager", ticket, World({{"ManagerId", "vid_ava"}})).Body["Success"]);
  GiveCurrency("SC", 1000000);
  int ranks = 1;
  while (Call("RankUpManager", ticket, World({{"ManagerId", "vid_ava"}})).Body["Success"] && ranks < 100) ++ranks;
  const auto [rank, cards] = Stack("vid_ava");
  EXPECT_EQ(rank, ranks) << "stops at the end of the cost list";
  EXPECT_LT(ranks, 100);
  const int64_t left = Balance("SC");
  EXPECT_FALSE(Call("RankUpManager", ticket, World({{"ManagerId", "vid_ava"}})).Body["Success"]) << "max rank";
  EXPECT_EQ(Balance("SC"), left);
  EXPECT_EQ(Stack("vid_ava").second, cards);
}

TEST_F(VidlingFunctionsTest, PurchaseManagerPricesByTheServersRarityNotTheClaim) {
  ASSERT_TRUE(Give("vid_ava", 1).Body["Success"]);  // Common; rank 1 needs 2 cards: 2 missing
  const int64_t hard = Balance("HA");
  GiveCurrency("HA", 1000 - hard);
  // The client says Legendary (which would be free); the server prices it as the Common card it is.
  auto reply = Call("PurchaseManager", ticket, World({{"ManagerId", "vid_ava"}, {"Count", 2}, {"Rarity", 3}}));
  ASSERT_TRUE(reply.Body["Success"]) << reply.Body.dump();
  EXPECT_EQ(Balance("HA"), 1000 - 2 * 40);
  EXPECT_EQ(Stack("vid_ava").second, 3);
}

TEST_F(VidlingFunctionsTest, PurchaseManagerRefusalsTakeNothing) {
  ASSERT_TRUE(Give("vid_ava", 1).Body["Success"]);
  ASSERT_TRUE(Give("vid_ivy", 1).Body["Success"]);  // Legendary
  GiveCurrency("HA", 10000);
  const int64_t hard = Balance("HA");
  struct Case {
    const char* Name;
    Json Args;
  };
  const Case cases[] = {
      {"count 0", World({{"ManagerId", "vid_ava"}, {"Count", 0}, {"Rarity", 0}})},
      {"negative count", World({{"ManagerId", "vid_ava"}, {"Count", -3}, {"Rarity", 0}})},
      {"more than missing", World({{"ManagerId", "vid_ava"}, {"Count", 3}, {"Rarity", 0}})},
      {"unowned", World({{"ManagerId", "vid_ben"}, {"Count", 1}, {"Rarity", 0}})},
      {"legendary has no price", World({{"ManagerId", "vid_ivy"}, {"Count", 1}, {"Rarity", 3}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto reply = Call("PurchaseManager", ticket, c.Args);
    EXPECT_FALSE(reply.Body["Success"]) << reply.Body.dump();
  }
  EXPECT_EQ(Balance("HA"), hard);
  EXPECT_EQ(Stack("vid_ava").second, 1);
  EXPECT_EQ(Stack("vid_ivy").second, 1);

  GiveCurrency("HA", -hard + 79);  // two Common cards cost 80
  EXPECT_FALSE(Call("PurchaseManager", ticket, World({{"ManagerId", "vid_ava"}, {"Count", 2}, {"Rarity", 0}}))
                   .Body["Success"]);
  EXPECT_EQ(Balance("HA"), 79);
  EXPECT_EQ(Stack("vid_ava").second, 1);
}

}  // namespace

namespace {

TEST_F(VidlingFunctionsTest, APurchaseRepeatedAfterALostReplyTakesAndGrantsNothingMore) {
  ASSERT_TRUE(Give("vid_ava", 1).Body["Success"]);  // Common, 2 missing for rank 1
  GiveCurrency("HA", 1000 - Balance("HA"));
  const Json args = World({{"ManagerId", "vid_ava"}, {"Count", 2}, {"Rarity", 0}});
  ASSERT_TRUE(Call("PurchaseManager", ticket, args).Body["Success"]);
  // The device never saw the reply and sends the same request again.
  auto again = Call("PurchaseManager", ticket, args);
  EXPECT_TRUE(again.Body["Success"]) << "the repeat gets the first answer: " << again.Body.dump();
  EXPECT_EQ(Balance("HA"), 1000 - 80);
  EXPECT_EQ(Stack("vid_ava").second, 3);

  // After the rank-up the next rank's missing cards are a new purchase.
  GiveCurrency("SC", 100);
  ASSERT_TRUE(Call("RankUpManager", ticket, World({{"ManagerId", "vid_ava"}})).Body["Success"]);
  const auto [rank, cards] = Stack("vid_ava");
  ASSERT_EQ(rank, 1);
  auto next = Call("PurchaseManager", ticket, World({{"ManagerId", "vid_ava"}, {"Count", 1}, {"Rarity", 0}}));
  ASSERT_TRUE(next.Body["Success"]) << next.Body.dump();
  EXPECT_EQ(Stack("vid_ava").second, cards + 1);
  EXPECT_EQ(Balance("HA"), 1000 - 80 - 40);
}

// The sample configuration with Legendary cards put on sale by a setting.
class PricedLegendaryTest : public VidlingFunctionsTest {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    folder = fs::temp_directory_path() / ("vidhouse-legendary-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The catalog and the stores lie beside the configuration folder.
    const fs::path content = fs::path(SampleConfig()).parent_path();
    for (const char* part : {"config", "catalog", "stores"})
      if (fs::exists(content / part)) fs::copy(content / part, folder / part, fs::copy_options::recursive);
    const fs::path file = folder / "config" / "tables" / "GameSettings.json";
    std::ifstream in(file);
    Json settingsTable = Json::parse(in);
    in.close();
    settingsTable["BuyManagerLegendaryCardCost"] = 2000;
    std::ofstream(file) << settingsTable.dump();
    auto settings = Settings();
    settings.ConfigFolder = (folder / "config").string();
    std::vector<std::unique_ptr<Server::ServerModule>> extra;
    extra.push_back(std::make_unique<ServerTests::TestGrantModule>());
    ASSERT_TRUE(server.Start(settings, std::move(extra)));
    std::tie(player, ticket) = LoginDevice("device-legendary");
  }
  void TearDown() override {
    VidlingFunctionsTest::TearDown();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
};

TEST_F(PricedLegendaryTest, ASettingPutsLegendaryCardsOnSaleAtItsPrice) {
  auto given = Give("vid_ivy", 1);
  ASSERT_TRUE(given.Body["Success"]) << given.Body.dump();
  GiveCurrency("HA", 5000 - Balance("HA"));
  auto reply = Call("PurchaseManager", ticket, World({{"ManagerId", "vid_ivy"}, {"Count", 1}, {"Rarity", 3}}));
  ASSERT_TRUE(reply.Body["Success"]) << reply.Body.dump();
  EXPECT_EQ(Balance("HA"), 3000);
  EXPECT_EQ(Stack("vid_ivy").second, 2);
}

}  // namespace
