// "RankUpManager" and "PurchaseManager" from the server's own state.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "tests/server/items_fixture.h"

namespace {

using ServerTests::Json;

// Plays a device against a running server: rank-ups and card purchases go through Call, and each
// result is judged by fetching the stack and the balances again. A request states where the device
// believes it starts, as FromRank or CardsBefore, and that value tells a repeat from a new action.
// The helpers read it from the server just before sending, so a test that wants a repeat builds
// its arguments once and sends them again. Later tests race twenty copies, and a derived fixture
// runs on changed settings.
class VidlingFunctionsTest : public ServerTests::ItemsServerFixture {
 protected:
  void SetUp() override {
    StartItemsServer();
    std::tie(player, ticket) = LoginDevice("device-vidlings");
  }
  // Takes the arguments by value and adds both world fields. The "no world" case leaves this
  // helper out on purpose.
  Json World(Json args) {
    args["WorldId"] = "main";
    args["NonConfigWorldId"] = "main";
    return args;
  }
  ServerTests::Reply Give(const std::string& item, int count) {
    return Call("TestGive", ticket, Json{{"ItemId", item}, {"Count", count}});
  }
  // A negative amount takes currency away, which tests use to set an exact balance. The reply is
  // not checked here, so a failure shows only in later balances.
  void GiveCurrency(const std::string& code, int64_t amount) {
    Call("TestGive", ticket, Json{{"Currency", code}, {"Amount", amount}});
  }
  // (rank, cards) of the owned stack, or (-1, 0) when not owned.
  std::pair<int, int64_t> Stack(const std::string& item) {
    // Kept in a variable because looping directly over part of the temporary reply would leave the
    // loop reading destroyed data.
    const Json inventory = Fetch(ticket)["Inventory"];
    for (const auto& i : inventory)
      if (i["ItemId"] == item) {
        const auto& rank = i["CustomData"]["Rank"];
        // Rank can arrive as text or as a number, so both are accepted. A stack without
        // RemainingUses counts as one card.
        return {rank.is_string() ? std::stoi(rank.get<std::string>()) : rank.get<int>(), i.value("RemainingUses", 1)};
      }
    return {-1, 0};
  }
  int64_t Balance(const std::string& code) { return Fetch(ticket)["Currencies"].value(code, int64_t{0}); }
  // A rank-up as the device sends it: from the rank the server holds now.
  ServerTests::Reply RankUp(const std::string& item) {
    // For an item not owned, Stack gives -1 and that is sent as FromRank. Each call fetches again,
    // so calling this twice asks for two different rank-ups and not for a repeat.
    return Call("RankUpManager", ticket, World({{"ManagerId", item}, {"FromRank", Stack(item).first}}));
  }
  // A card purchase as the device sends it: from the stack the server holds now.
  Json Purchase(const std::string& item, int count, int rarity = 0) {
    // Only builds the arguments, so one purchase can be sent several times. Rarity is merely the
    // client's claim.
    return World({{"ManagerId", item}, {"Count", count}, {"Rarity", rarity}, {"CardsBefore", Stack(item).second}});
  }

  std::string player, ticket;
};

TEST_F(VidlingFunctionsTest, RankUpTakesCardsAndPriceAndStoresTheNextRank) {
  ASSERT_TRUE(Give("vid_ava", 4).Body["Success"]);  // 3 spare cards; rank 0 -> 1 needs 2 and 5 SC
  GiveCurrency("SC", 7);
  auto reply = RankUp("vid_ava");
  ASSERT_TRUE(reply.Body["Success"]) << reply.Body.dump();
  EXPECT_EQ(reply.Body["Payload"]["Rank"], 1);
  // 4 cards less 2 leave 2, and 7 SC less 5 leave 2.
  EXPECT_EQ(Stack("vid_ava"), (std::pair<int, int64_t>{1, 2}));
  EXPECT_EQ(Balance("SC"), 2);
}

TEST_F(VidlingFunctionsTest, RankUpRefusalsChangeNothingAndReload) {
  ASSERT_TRUE(Give("vid_ava", 2).Body["Success"]);  // one spare card: too few for rank 1
  // Owned in plenty, so its refusal below comes from the world it belongs to and not from a lack
  // of cards.
  ASSERT_TRUE(Give("fvid_0", 10).Body["Success"]);
  GiveCurrency("SC", 100);
  struct Case {
    const char* Name;
    Json Args;
  };
  // Apart from its one fault, each case is a proper request from rank 0. The refusal must also
  // tell the client to reload, since its view differs from the server's.
  const Case cases[] = {
      {"cards short", World({{"ManagerId", "vid_ava"}, {"FromRank", 0}})},
      {"unowned", World({{"ManagerId", "vid_ben"}, {"FromRank", 0}})},
      {"another world's item", World({{"ManagerId", "fvid_0"}, {"FromRank", 0}})},
      {"unknown item", World({{"ManagerId", "nope"}, {"FromRank", 0}})},
      {"no world", Json{{"ManagerId", "vid_ava"}, {"FromRank", 0}}},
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
  // The 100 SC from above cover this first rank-up. The balance is then emptied, so the next one
  // can fail on price while cards are plentiful.
  auto poor = RankUp("vid_ava");
  ASSERT_TRUE(poor.Body["Success"]) << poor.Body.dump();
  GiveCurrency("SC", -Balance("SC"));
  EXPECT_FALSE(RankUp("vid_ava").Body["Success"]);
  GiveCurrency("SC", 1000000);
  // Starts at 1 for the rank-up already made, and each success adds one, so it must equal the
  // final rank. The limit of 100 only keeps the loop from running on forever.
  int ranks = 1;
  while (RankUp("vid_ava").Body["Success"] && ranks < 100) ++ranks;
  const auto [rank, cards] = Stack("vid_ava");
  EXPECT_EQ(rank, ranks) << "stops at the end of the cost list";
  EXPECT_LT(ranks, 100);
  const int64_t left = Balance("SC");
  EXPECT_FALSE(RankUp("vid_ava").Body["Success"]) << "max rank";
  EXPECT_EQ(Balance("SC"), left);
  EXPECT_EQ(Stack("vid_ava").second, cards);
}

TEST_F(VidlingFunctionsTest, PurchaseManagerPricesByTheServersRarityNotTheClaim) {
  ASSERT_TRUE(Give("vid_ava", 1).Body["Success"]);  // Common; rank 1 needs 2 cards: 2 missing
  const int64_t hard = Balance("HA");
  // Tops up by the difference, so the balance is exactly 1000 whatever the player started with.
  GiveCurrency("HA", 1000 - hard);
  // The client says Legendary (which would be free); the server prices it as the Common card it is.
  auto reply = Call("PurchaseManager", ticket, Purchase("vid_ava", 2, 3));
  ASSERT_TRUE(reply.Body["Success"]) << reply.Body.dump();
  // Two cards at the Common price of 40 leave 920.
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
  // All arguments are built before the first call. That is sound because every case is refused, so
  // the stacks stay at one card and CardsBefore stays right. With one card held, 2 are missing for
  // rank 1, which makes a count of 3 one too many.
  const Case cases[] = {
      {"count 0", Purchase("vid_ava", 0)},
      {"negative count", Purchase("vid_ava", -3)},
      {"more than missing", Purchase("vid_ava", 3)},
      {"unowned", World({{"ManagerId", "vid_ben"}, {"Count", 1}, {"Rarity", 0}, {"CardsBefore", 1}})},
      {"legendary has no price", Purchase("vid_ivy", 1, 3)},
      {"no cards-before", World({{"ManagerId", "vid_ava"}, {"Count", 1}, {"Rarity", 0}})},
      {"cards-before below one", World({{"ManagerId", "vid_ava"}, {"Count", 1}, {"Rarity", 0}, {"CardsBefore", -7}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto reply = Call("PurchaseManager", ticket, c.Args);
    EXPECT_FALSE(reply.Body["Success"]) << reply.Body.dump();
  }
  EXPECT_EQ(Balance("HA"), hard);
  EXPECT_EQ(Stack("vid_ava").second, 1);
  EXPECT_EQ(Stack("vid_ivy").second, 1);

  // Leaves 79 HA, one short of the price. The purchase must fail whole: one card for 40 is not
  // sold in its place.
  GiveCurrency("HA", -hard + 79);  // two Common cards cost 80
  EXPECT_FALSE(Call("PurchaseManager", ticket, Purchase("vid_ava", 2)).Body["Success"]);
  EXPECT_EQ(Balance("HA"), 79);
  EXPECT_EQ(Stack("vid_ava").second, 1);
}

}  // namespace

namespace {

TEST_F(VidlingFunctionsTest, APurchaseRepeatedAfterALostReplyTakesAndGrantsNothingMore) {
  ASSERT_TRUE(Give("vid_ava", 1).Body["Success"]);  // Common, 2 missing for rank 1
  GiveCurrency("HA", 1000 - Balance("HA"));
  // Built once, with CardsBefore 1. The second sending still says 1 although the server by then
  // holds 3 cards, and so it is known as the same purchase.
  const Json args = Purchase("vid_ava", 2);
  ASSERT_TRUE(Call("PurchaseManager", ticket, args).Body["Success"]);
  // The device never saw the reply and sends the same request again.
  auto again = Call("PurchaseManager", ticket, args);
  EXPECT_TRUE(again.Body["Success"]) << "the repeat gets the first answer: " << again.Body.dump();
  // Charged once: 1000 less 2 * 40 is 920, and the stack is 1 + 2 = 3 cards.
  EXPECT_EQ(Balance("HA"), 1000 - 80);
  EXPECT_EQ(Stack("vid_ava").second, 3);

  // After the rank-up the next rank's missing cards are a new purchase.
  GiveCurrency("SC", 100);
  ASSERT_TRUE(RankUp("vid_ava").Body["Success"]);
  const auto [rank, cards] = Stack("vid_ava");
  ASSERT_EQ(rank, 1);
  // The rank-up took 2 of the 3 cards, so CardsBefore is 1 again, as in the first purchase. That
  // number alone does not tell the two apart; the count and the rank held differ.
  auto next = Call("PurchaseManager", ticket, Purchase("vid_ava", 1));
  ASSERT_TRUE(next.Body["Success"]) << next.Body.dump();
  EXPECT_EQ(Stack("vid_ava").second, cards + 1);
  EXPECT_EQ(Balance("HA"), 1000 - 80 - 40);
}

TEST_F(VidlingFunctionsTest, BuyingTheSameCountAgainIsAPurchaseOfItsOwn) {
  ASSERT_TRUE(Give("vid_ava", 1).Body["Success"]);  // Common, 2 missing for rank 1, 40 HA a card
  GiveCurrency("HA", 1000 - Balance("HA"));
  // The second round sends CardsBefore 2 where the first sent 1. The rest of the request is the
  // same, so this field alone makes it a new purchase: 960 HA are left after the first and 920
  // after the second.
  for (int bought = 1; bought <= 2; ++bought) {
    SCOPED_TRACE(bought);
    auto reply = Call("PurchaseManager", ticket, Purchase("vid_ava", 1));
    ASSERT_TRUE(reply.Body["Success"]) << reply.Body.dump();
    EXPECT_EQ(Stack("vid_ava").second, 1 + bought) << "each purchase adds its card";
    EXPECT_EQ(Balance("HA"), 1000 - 40 * bought) << "and is paid for";
  }
}

TEST_F(VidlingFunctionsTest, TwentyRacingCopiesOfAPurchaseGrantOnce) {
  ASSERT_TRUE(Give("vid_ava", 1).Body["Success"]);
  GiveCurrency("HA", 1000 - Balance("HA"));
  // Made before the threads start, so that all twenty send the same CardsBefore. Built inside
  // them, late threads could read a grown stack and ask for a new purchase.
  const Json args = Purchase("vid_ava", 1);
  const auto replies = ServerTests::InParallel(20, [&] { return Call("PurchaseManager", ticket, args); });
  // The object check comes first so that a call without a proper reply fails the test instead of
  // being indexed.
  for (const auto& reply : replies) EXPECT_TRUE(reply.Body.is_object() && reply.Body["Success"]) << reply.Body.dump();
  EXPECT_EQ(Stack("vid_ava").second, 2) << "one card for one purchase";
  EXPECT_EQ(Balance("HA"), 1000 - 40) << "paid once";

  // Twenty distinct purchases racing: each is its own, bounded by the cards missing.
  ASSERT_TRUE(Give("vid_ben", 1).Body["Success"]);  // Common, 2 missing for rank 1
  // Gives each request its own CardsBefore from 1 to 20, shared by the threads without a lock.
  // They may arrive in any order and still two must be granted, so the value serves as the name of
  // a purchase and not as a count that has to match the stack.
  std::atomic<int> next{1};
  const auto distinct = ServerTests::InParallel(20, [&] {
    return Call("PurchaseManager", ticket,
                World({{"ManagerId", "vid_ben"}, {"Count", 1}, {"Rarity", 0}, {"CardsBefore", next++}}));
  });
  int granted = 0;
  for (const auto& reply : distinct) granted += reply.Body.is_object() && reply.Body["Success"] ? 1 : 0;
  EXPECT_EQ(granted, 2) << "only the missing cards are for sale";
  EXPECT_EQ(Stack("vid_ben").second, 3);
  // One card for vid_ava at 40 and two for vid_ben at 80 leave 880; the 18 refused requests cost
  // nothing.
  EXPECT_EQ(Balance("HA"), 1000 - 40 - 80);
}

TEST_F(VidlingFunctionsTest, ARankUpIsNamedByTheRankItLeaves) {
  // With cards to spare after one rank-up, a repeat wrongly taken as new would show as rank 2.
  ASSERT_TRUE(Give("vid_ava", 10).Body["Success"]);  // enough cards for two ranks
  GiveCurrency("SC", 1000 - Balance("SC"));
  const Json fromZero = World({{"ManagerId", "vid_ava"}, {"FromRank", 0}});
  auto first = Call("RankUpManager", ticket, fromZero);
  ASSERT_TRUE(first.Body["Success"]) << first.Body.dump();
  const auto afterFirst = Stack("vid_ava");
  const int64_t balance = Balance("SC");
  ASSERT_EQ(afterFirst.first, 1);

  // The device never saw the reply and sends the same rank-up again.
  auto again = Call("RankUpManager", ticket, fromZero);
  EXPECT_TRUE(again.Body["Success"]) << again.Body.dump();
  EXPECT_EQ(again.Body["Payload"], first.Body["Payload"]) << "the stored reply";
  EXPECT_EQ(Stack("vid_ava"), afterFirst) << "ranked up once";
  EXPECT_EQ(Balance("SC"), balance);

  // Ranks the server is not at: refused with a reload, nothing taken.
  for (int stale : {2, 5}) {
    auto reply = Call("RankUpManager", ticket, World({{"ManagerId", "vid_ava"}, {"FromRank", stale}}));
    EXPECT_FALSE(reply.Body["Success"]) << stale;
    EXPECT_TRUE(reply.Body["ShouldClientReload"]) << stale;
  }
  auto missing = Call("RankUpManager", ticket, World({{"ManagerId", "vid_ava"}}));
  EXPECT_FALSE(missing.Body["Success"]) << "a rank-up must say where it starts";
  // Checked after the stale and the incomplete requests together: none of them moved the rank, the
  // cards or the balance.
  EXPECT_EQ(Stack("vid_ava"), afterFirst);
  EXPECT_EQ(Balance("SC"), balance);

  // The next rank-up starts from rank 1.
  ASSERT_TRUE(Call("RankUpManager", ticket, World({{"ManagerId", "vid_ava"}, {"FromRank", 1}})).Body["Success"]);
  EXPECT_EQ(Stack("vid_ava").first, 2);
}

TEST_F(VidlingFunctionsTest, TwentyRacingCopiesOfARankUpRankUpOnce) {
  // Cards and currency are ample for further ranks, so nothing but the recognition of copies stops
  // a second rank-up.
  ASSERT_TRUE(Give("vid_ava", 100).Body["Success"]);
  GiveCurrency("SC", 100000 - Balance("SC"));
  const Json args = World({{"ManagerId", "vid_ava"}, {"FromRank", 0}});
  const auto replies = ServerTests::InParallel(20, [&] { return Call("RankUpManager", ticket, args); });
  for (const auto& reply : replies) {
    ASSERT_TRUE(reply.Body.is_object() && reply.Body["Success"]) << reply.Body.dump();
    // Every copy hears the first result; a later copy treated as new would report a higher rank.
    EXPECT_EQ(reply.Body["Payload"]["Rank"], 1);
  }
  EXPECT_EQ(Stack("vid_ava").first, 1);
  EXPECT_EQ(Stack("vid_ava").second, 100 - 2) << "the cards of one rank-up";
  EXPECT_EQ(Balance("SC"), 100000 - 5) << "the price of one rank-up";
}

// The sample configuration with Legendary cards put on sale by a setting.
class PricedLegendaryTest : public VidlingFunctionsTest {
 protected:
  // Replaces the base setup without calling it, because the settings must be changed on disk
  // before the server starts. It therefore adds the grant module and logs in itself; without the
  // module, Give would have no call to reach.
  void SetUp() override {
    namespace fs = std::filesystem;
    // The process id keeps tests running side by side out of each other's folder. Leftovers of an
    // earlier process with the same id are removed before copying.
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
    // Closed before the same file is opened again for writing, which empties it.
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
    // The base is torn down first, and the configuration folder is deleted only after that.
    VidlingFunctionsTest::TearDown();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
};

TEST_F(PricedLegendaryTest, ASettingPutsLegendaryCardsOnSaleAtItsPrice) {
  auto given = Give("vid_ivy", 1);
  ASSERT_TRUE(given.Body["Success"]) << given.Body.dump();
  GiveCurrency("HA", 5000 - Balance("HA"));
  // The same kind of request is refused under the plain sample settings, where Legendary has no
  // price. Only the added setting of 2000 opens the sale.
  auto reply = Call("PurchaseManager", ticket, Purchase("vid_ivy", 1, 3));
  ASSERT_TRUE(reply.Body["Success"]) << reply.Body.dump();
  // 5000 less one card at 2000 leaves 3000, and the single card held becomes two.
  EXPECT_EQ(Balance("HA"), 3000);
  EXPECT_EQ(Stack("vid_ivy").second, 2);
}

}  // namespace
