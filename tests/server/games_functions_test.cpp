// "MilestoneReached" and "ClaimTimeBoxReward" from the server's own state,
// over loopback HTTP: forged, repeated and raced claims grant nothing more
// than the milestones and rooms the run really has.
#include <thread>

#include "core/items/gacha_opening.h"
#include "core/items/milestone_seed.h"
#include "server/items/server_tables.h"
#include "tests/server/items_fixture.h"

namespace {

using ServerTests::Json;
using Scripts::Configs::GeneratorSlotDefinition;

// Holds one logged-in player and the test's own copy of the configuration tables, from which the
// helpers build claims the server should accept. Tests then spoil, repeat or race those claims and
// compare the replies with the inventory.
class GamesFunctionsTest : public ServerTests::ItemsServerFixture {
 protected:
  void SetUp() override {
    // Eight workers instead of the fixture's default four let more of the twenty concurrent copies
    // run side by side.
    StartItemsServer(8);
    std::tie(player, ticket) = LoginDevice("device-games");
    Server::ServerSettings s;
    s.ConfigFolder = SampleConfig();
    // Loaded from the same folder the server is started with, so rooms, milestones and expected
    // openings worked out here match the server's. The shared pointer keeps the tables alive after
    // the temporary ServerTables is gone.
    tables = Server::ServerTables(s).LiveTables;
    ASSERT_TRUE(tables);
  }
  static Json World(Json args, const std::string& world = "main") {
    // Both world members carry the same value. Tests for a missing world build their arguments
    // without this helper.
    args["WorldId"] = world;
    args["NonConfigWorldId"] = world;
    return args;
  }
  // The main world's rooms at a prestige, as the server picks them.
  const std::vector<GeneratorSlotDefinition>& Rooms(int prestige = 0) const {
    // The last match wins, so this is the highest prestige not above the one asked for as long as
    // the table is walked in ascending order: with rows for 0 and 3, prestige 2 gives those of 0.
    // The main world needs a row at or below the prestige, because the result is dereferenced
    // unchecked.
    const std::vector<GeneratorSlotDefinition>* best = nullptr;
    for (const auto& [key, rows] : tables->Prestiges)
      if (key.first == "main" && key.second <= prestige) best = &rows;
    return *best;
  }
  // The prestige goes only into the seed, not into the arguments. A wrong prestige therefore gives
  // a claim that looks complete but whose seed does not match the server's.
  Json Milestone(int32_t slot, uint32_t level, int prestige = 0) const {
    return World({{"RewardId", "MilestoneReward"},
                  {"Slot", slot},
                  {"Level", level},
                  {"Seed", Scripts::MilestoneSeed(player, "main", prestige, slot, level)}});
  }
  Json Claim(const Json& args) { return Call("MilestoneReached", ticket, args).Body; }
  // Every card the server holds for the player, summed.
  int64_t ServerCards() {
    int64_t total = 0;
    // The inventory is copied into a local first: looping directly over a member of the temporary
    // that Fetch returns would leave the loop with a dangling reference.
    const Json inventory = Fetch(ticket)["Inventory"];
    for (const auto& i : inventory)
      if (Backend::ItemClasses::IsCard(i["ItemClass"].get<std::string>())) total += i.value("RemainingUses", 1);
    return total;
  }
  static int64_t CardsIn(const Json& reply) {
    int64_t total = 0;
    // The reply's side of the comparison with ServerCards. It is meant for successful replies, as
    // the lookups rely on the payload being there.
    for (const auto& g : reply["Payload"]["ItemGrantResults"]) total += g["UsesIncrementedBy"].get<int64_t>();
    return total;
  }
  bool Owns(const std::string& item) {
    const Json inventory = Fetch(ticket)["Inventory"];
    for (const auto& i : inventory)
      if (i["ItemId"] == item) return true;
    return false;
  }
  // The sample's room cards of the main world, in slot order.
  std::vector<std::string> RoomCardsInOrder() const {
    // The outer loop over the rooms gives the order; the card table's own order matters only
    // within a room. A room without a card adds nothing.
    std::vector<std::string> cards;
    for (const auto& room : Rooms())
      for (const auto& [id, card] : tables->Businesses)
        if (card.World == "main" && card.AffectId == room.Id) cards.push_back(id);
    return cards;
  }

  std::string player, ticket;
  // Held for the whole test, because Rooms returns references into these tables.
  std::shared_ptr<const Scripts::Configs::ConfigTables> tables;
};

TEST_F(GamesFunctionsTest, AMilestoneIsOpenedWithTheSharedSeedAndARepeatGetsTheFirstReply) {
  const auto& room = Rooms()[0];
  ASSERT_GE(room.Milestone.size(), 2u);
  const uint32_t level = room.Milestone[0].first;
  const uint32_t seed = Scripts::MilestoneSeed(player, "main", 0, room.Slot, level);
  // The expected cards come from running the shared opening code with the same tables and seed, so
  // ids, counts and order can all be compared with the server's grants.
  const auto expected =
      Scripts::GachaOpening::LocalGrantBundleItemToPlayer(*tables, "main", "MilestoneReward", 0, {}, seed);

  const Json first = Claim(Milestone(room.Slot, level));
  ASSERT_TRUE(first["Success"]) << first.dump();
  ServerTests::ExpectGrantedCards(first["Payload"]["ItemGrantResults"], expected.Items);
  const int64_t cards = ServerCards();
  // The player starts without cards, so the server's total must equal what this one reply reports.
  EXPECT_EQ(cards, CardsIn(first));

  const Json repeat = Claim(Milestone(room.Slot, level));
  ASSERT_TRUE(repeat["Success"]);
  // An equal payload alone would not show that nothing was granted, so the card total is compared
  // as well.
  EXPECT_EQ(repeat["Payload"], first["Payload"]);
  EXPECT_EQ(ServerCards(), cards) << "a repeat grants nothing";
}

// One purchase can cross two milestones of a room: each is its own claim
// with its own seed, and the server grants both.
TEST_F(GamesFunctionsTest, TwoMilestonesOfOneRoomAreTwoGrants) {
  const auto& room = Rooms()[0];
  const Json a = Claim(Milestone(room.Slot, room.Milestone[0].first));
  const Json b = Claim(Milestone(room.Slot, room.Milestone[1].first));
  ASSERT_TRUE(a["Success"]) << a.dump();
  ASSERT_TRUE(b["Success"]) << b.dump();
  EXPECT_EQ(ServerCards(), CardsIn(a) + CardsIn(b)) << "the server's own grants, not replayed replies";
  // The two seeds differ only through the level. If the level did not enter the seed, both
  // milestones would open with the same one.
  EXPECT_NE(Scripts::MilestoneSeed(player, "main", 0, room.Slot, room.Milestone[0].first),
            Scripts::MilestoneSeed(player, "main", 0, room.Slot, room.Milestone[1].first));
}

TEST_F(GamesFunctionsTest, ForgedMilestoneClaimsAreRefusedAndGrantNothing) {
  const auto& rooms = Rooms();
  const auto& room = rooms[1];
  const uint32_t first = room.Milestone[0].first, second = room.Milestone[1].first;
  // The second milestone is claimed without the first, which is allowed. It sets up the case
  // further down where the earlier one comes too late.
  ASSERT_TRUE(Claim(Milestone(room.Slot, second))["Success"]);
  const int64_t cards = ServerCards();
  // Most cases start from the third milestone, which would be accepted as it stands, so the one
  // thing changed in each is what gets it refused.
  Json clientSeed = Milestone(room.Slot, room.Milestone[2].first);
  // Unsigned addition wraps around at the top, so the result differs from the right seed whatever
  // its value.
  clientSeed["Seed"] = clientSeed["Seed"].get<uint32_t>() + 1;
  Json noSlot = Milestone(room.Slot, room.Milestone[2].first);
  noSlot.erase("Slot");
  Json noLevel = Milestone(room.Slot, room.Milestone[2].first);
  noLevel.erase("Level");
  Json otherReward = Milestone(room.Slot, room.Milestone[2].first);
  otherReward["RewardId"] = "LegendaryCrate";
  // Two cases lean on the sample's data: second + 1 must not itself be a milestone, and the number
  // of rooms must be a slot that no room uses, as when slots count up from 0.
  struct Case {
    const char* Name;
    Json Args;
  } cases[] = {
      {"the seed the client chose", clientSeed},
      {"no slot", noSlot},
      {"no level", noLevel},
      {"another reward", otherReward},
      {"a level that is no milestone", Milestone(room.Slot, second + 1)},
      {"level 0", Milestone(room.Slot, 0)},
      {"a slot that is no room", Milestone(static_cast<int32_t>(rooms.size()), first)},
      {"a negative slot", Milestone(-1, first)},
      {"an earlier milestone after a later one", Milestone(room.Slot, first)},
      {"a prestige the server has not counted", Milestone(room.Slot, room.Milestone[2].first, 3)},
      {"no world", Json{{"RewardId", "MilestoneReward"}, {"Slot", room.Slot}, {"Level", first}, {"Seed", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Json reply = Claim(c.Args);
    EXPECT_FALSE(reply["Success"]) << reply.dump();
    EXPECT_TRUE(reply["ShouldClientReload"]);
  }
  EXPECT_EQ(ServerCards(), cards);
  // The refused attempts used this same milestone, so its success shows that none of them marked
  // it as claimed.
  EXPECT_TRUE(Claim(Milestone(room.Slot, room.Milestone[2].first))["Success"]) << "the next one in order still counts";
}

// The server cannot see purchases (the levels are the device's), so it cannot
// tell a played run from a forged one; what it does bound: seeds of the
// client's choosing open nothing, and a run grants at most one reward per
// milestone of its rooms.
TEST_F(GamesFunctionsTest, ARunGrantsAtMostOneRewardPerMilestoneOfItsRooms) {
  // Forty claims, with seeds 100 to 139, that name neither a slot nor a level.
  for (uint32_t seed = 100; seed < 140; ++seed)
    EXPECT_FALSE(Claim(World({{"RewardId", "MilestoneReward"}, {"Seed", seed}}))["Success"]);
  EXPECT_EQ(ServerCards(), 0) << "seeds alone claim nothing";

  int64_t milestones = 0, granted = 0, cards = 0;
  // Milestones are claimed in table order. Within a room that order has to be ascending, since a
  // level below one already claimed is refused and the counts would then differ.
  for (const auto& room : Rooms())
    for (const auto& [level, multiplier] : room.Milestone) {
      ++milestones;
      const Json reply = Claim(Milestone(room.Slot, level));
      // A refusal does not end the loop; it shows up afterwards as granted being less than
      // milestones.
      if (!reply["Success"]) continue;
      ++granted;
      cards += CardsIn(reply);
    }
  EXPECT_EQ(granted, milestones);
  EXPECT_EQ(ServerCards(), cards);
  // Every one of them again: the stored replies, and not one card more.
  for (const auto& room : Rooms())
    for (const auto& [level, multiplier] : room.Milestone) Claim(Milestone(room.Slot, level));
  // The replies of the second round are ignored on purpose: they may well succeed, and only an
  // unchanged total shows that they granted nothing.
  EXPECT_EQ(ServerCards(), cards);
}

TEST_F(GamesFunctionsTest, TwentyConcurrentCopiesOfAClaimGrantOnce) {
  const auto& room = Rooms()[2];
  const Json args = Milestone(room.Slot, room.Milestone[0].first);
  // Sized before the threads start, so each thread writes its own element and needs no lock.
  // Asserts wait until after the joins, when all the replies are in.
  std::vector<Json> replies(20);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < replies.size(); ++i)
    threads.emplace_back([&, i] { replies[i] = Call("MilestoneReached", ticket, args).Body; });
  for (auto& t : threads) t.join();
  for (const Json& reply : replies) {
    // All twenty copies must succeed, not just the one that grants: the others get the same
    // payload, so a client that retries cannot tell which copy won.
    ASSERT_TRUE(reply["Success"]) << reply.dump();
    EXPECT_EQ(reply["Payload"], replies[0]["Payload"]);
  }
  // Twenty grants would add up to twenty times the first reply's cards; the total must equal one
  // reply.
  EXPECT_EQ(ServerCards(), CardsIn(replies[0]));
}

// The account record is the client's own writing: a prestige count written
// there moves neither the rows nor the seed the server opens with.
TEST_F(GamesFunctionsTest, APrestigeCountInTheAccountRecordIsNotTheServers) {
  // The count of 12 is written only to the client's record. TestSetPrestige is not called, so the
  // server's own count stays where it was.
  const Json record{{"WorldIdToPrestigeCount", {{"main", 12}}}};
  ASSERT_EQ(Client("UpdateUserData", Json{{"Data", {{"Global_Data", record.dump()}}}}, ticket).Status, 200);
  const auto& room = Rooms(0)[0];
  const uint32_t level = room.Milestone[0].first;
  // The refused claim names the same slot and level as the next one, which can succeed only if
  // this one left no trace.
  EXPECT_FALSE(Claim(Milestone(room.Slot, level, 12))["Success"]) << "the seed of prestige 12";
  const Json reply = Claim(Milestone(room.Slot, level, 0));
  ASSERT_TRUE(reply["Success"]) << reply.dump();
  const auto expected = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(
      *tables, "main", "MilestoneReward", 0, {}, Scripts::MilestoneSeed(player, "main", 0, room.Slot, level));
  // Compares only the number of cards, not which ones they are.
  EXPECT_EQ(CardsIn(reply), [&] {
    int64_t n = 0;
    for (const auto& [id, count] : expected.Items) n += count;
    return n;
  }()) << "opened with prestige 0's drop rates";
}

TEST_F(GamesFunctionsTest, RoomCardIsGrantedOnceAndARepeatGetsTheFirstReply) {
  // The at() call throws if the sample has no room cards, which fails the test instead of reading
  // past the end.
  const std::string card = RoomCardsInOrder().at(0);
  auto first = Call("ClaimTimeBoxReward", ticket, World({{"RewardId", card}, {"Seed", 7}}));
  ASSERT_TRUE(first.Body["Success"]) << first.Body.dump();
  ASSERT_EQ(first.Body["Payload"]["ItemGrantResults"].size(), 1u);
  EXPECT_EQ(first.Body["Payload"]["ItemGrantResults"][0]["ItemId"], card);
  EXPECT_TRUE(Owns(card));
  // A lost reply sent again: the same reply, no second card.
  auto again = Call("ClaimTimeBoxReward", ticket, World({{"RewardId", card}, {"Seed", 9}}));
  ASSERT_TRUE(again.Body["Success"]);
  // The first call sent seed 7 and this one 9, so equal payloads show that a different seed does
  // not turn a repeat into a new claim.
  EXPECT_EQ(again.Body["Payload"], first.Body["Payload"]);
  EXPECT_EQ(ServerCards(), 1);
}

TEST_F(GamesFunctionsTest, RoomCardsComeInSlotOrderAndOnlyFromTheirOwnWorld) {
  const std::vector<std::string> cards = RoomCardsInOrder();
  ASSERT_GE(cards.size(), 2u) << "the sample has two rooms with cards";
  // The second card is asked for while the first is not yet owned. The loop below gets the same
  // card once the first has been claimed.
  EXPECT_FALSE(Call("ClaimTimeBoxReward", ticket, World({{"RewardId", cards[1]}, {"Seed", 1}})).Body["Success"])
      << "the second room's card before the first's";
  EXPECT_FALSE(
      Call("ClaimTimeBoxReward", ticket, World({{"RewardId", cards[0]}, {"Seed", 1}}, "festival")).Body["Success"])
      << "a main-world card through the event world, whose room has the same game";
  // Checked before the valid claims, whose cards would otherwise hide one granted by a refused
  // call.
  EXPECT_EQ(ServerCards(), 0);
  for (const std::string& card : cards)
    EXPECT_TRUE(Call("ClaimTimeBoxReward", ticket, World({{"RewardId", card}, {"Seed", 1}})).Body["Success"]) << card;
  // One card per room: each claim adds a single use, so the total equals the number of cards.
  EXPECT_EQ(ServerCards(), static_cast<int64_t>(cards.size()));
}

TEST_F(GamesFunctionsTest, RoomCardRefusals) {
  const std::vector<std::string> cards = RoomCardsInOrder();
  // The card is put in directly, not claimed. Had it been claimed, asking again would return the
  // first reply as a success, and the "already owned" refusal could not be seen.
  ASSERT_TRUE(Call("TestGive", ticket, Json{{"ItemId", cards[1]}, {"Count", 1}}).Body["Success"]);
  struct Case {
    const char* Name;
    Json Args;
  } cases[] = {
      {"a vidling, not a game card", World({{"RewardId", "vid_ava"}, {"Seed", 1}})},
      {"a card of no room", World({{"RewardId", "biz_camera"}, {"Seed", 1}})},
      {"already owned", World({{"RewardId", cards[1]}, {"Seed", 1}})},
      {"unknown", World({{"RewardId", "nope"}, {"Seed", 1}})},
      {"no world", Json{{"RewardId", cards[0]}, {"Seed", 1}}},
      {"no reward", World({{"Seed", 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto reply = Call("ClaimTimeBoxReward", ticket, c.Args);
    EXPECT_FALSE(reply.Body["Success"]);
    EXPECT_TRUE(reply.Body["ShouldClientReload"]);
  }
  // The first room's card is named only in the case without a world, so owning it would mean that
  // a missing world was accepted.
  EXPECT_FALSE(Owns(cards[0]));
}

TEST_F(GamesFunctionsTest, TwentyConcurrentCopiesOfARoomCardGrantOneCard) {
  const Json args = World({{"RewardId", RoomCardsInOrder().at(0)}, {"Seed", 3}});
  std::vector<Json> replies(20);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < replies.size(); ++i)
    threads.emplace_back([&, i] { replies[i] = Call("ClaimTimeBoxReward", ticket, args).Body; });
  for (auto& t : threads) t.join();
  // The copies that grant nothing must still report success; the card total below tells one grant
  // from twenty.
  for (const Json& reply : replies) EXPECT_TRUE(reply["Success"]) << reply.dump();
  EXPECT_EQ(ServerCards(), 1);
}

}  // namespace
