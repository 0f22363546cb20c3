// "ProcessItems": one of the caller's unopened bundles, opened once from the
// server's own record; every bad request is refused with a reload and grants nothing.
#include <optional>

#include <fmt/format.h>

#include "backend/items/purchase_date.h"
#include "core/items/gacha_opening.h"
#include "server/items/server_tables.h"
#include "tests/server/items_fixture.h"

namespace {

using ServerTests::Json;
namespace BE = Scripts::Orrindale::BackendExtensions;

// The usual path is to give the player a bundle, derive the seed from the returned instance and
// send both to ProcessItems. The expected cards come from running the shared opening function in
// the test with the same inputs.
class ProcessItemsTest : public ServerTests::ItemsServerFixture {
 protected:
  void SetUp() override { StartItemsServer(); }

  Json Give(const std::string& ticket, Json args) {
    auto r = Call("TestGive", ticket, std::move(args));
    // This is an EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(r.Body.value("Success", false)) << r.Body.dump();
    return r.Body["Payload"];
  }
  // The seed depends on both the instance record and the player, so the same record gives another
  // player a different seed.
  static uint32_t SeedOf(const Json& instance, const std::string& player) {
    Backend::ItemInstance i;
    Engine::Fields::FromJson(instance, i, "instance");
    return BE::GetStableHashcode(i, player);
  }
  // The order of the inventory is not being tested, so both sides are sorted by their text before
  // they are compared.
  static Json Sorted(Json inv) {
    std::sort(inv.begin(), inv.end(), [](const Json& a, const Json& b) { return a.dump() < b.dump(); });
    return inv;
  }
};

TEST_F(ProcessItemsTest, OpensOnceWithTheSharedOpeningAndARepeatGrantsNothing) {
  const auto [player, ticket] = LoginDevice("d1");
  Give(ticket, Json{{"ItemId", "vid_ava"}});
  Call("TestSetPrestige", ticket, Json{{"WorldId", "main"}, {"Prestige", 3}});
  // The date lies before 1970 and has half a second. Test and server must still reach the same
  // seed from it.
  const Json bundle = Give(ticket, Json{{"ItemId", "LegendaryCrate"}, {"PurchaseDate", "1969-07-20T20:17:40.5Z"}});
  const uint32_t seed = SeedOf(bundle, player);

  Server::ServerSettings s;
  s.ConfigFolder = SampleConfig();
  const auto& published = Server::ServerTables(s);
  // Every input has to match what the server holds: prestige 3, the one owned card and the seed. A
  // difference in any of them could change the cards.
  const auto expected = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(
      *published.LiveTables, "main", "LegendaryCrate", 3, {"vid_ava"}, seed);
  // An empty expectation would make the card comparison below prove nothing.
  ASSERT_FALSE(expected.Items.empty());

  const Json args{{"ItemInstanceIds", {bundle["ItemInstanceId"]}}, {"Seed", seed}, {"WorldId", "main"}};
  auto first = Call("ProcessItems", ticket, args);
  ASSERT_TRUE(first.Body.value("Success", false)) << first.Body.dump();
  const Json& grant = first.Body["Payload"];
  ServerTests::ExpectGrantedCards(grant["ItemGrantResults"], expected.Items);
  for (const auto& [code, amount] : expected.Currencies) EXPECT_EQ(grant["Currencies"][code], amount);

  // The state after the first opening is the yardstick for the repeat.
  const Json after = Fetch(ticket);
  auto again = Call("ProcessItems", ticket, args);
  ASSERT_TRUE(again.Body.value("Success", false));
  EXPECT_EQ(again.Body["Payload"], grant) << "the stored reply";
  EXPECT_EQ(Sorted(Fetch(ticket)["Inventory"]), Sorted(after["Inventory"])) << "counts rose once";
  EXPECT_EQ(Fetch(ticket)["Currencies"], after["Currencies"]);
  for (const auto& item : after["Inventory"]) EXPECT_NE(item["ItemId"], "LegendaryCrate") << "the bundle is gone";
}

TEST_F(ProcessItemsTest, BadRequestsAreRefusedWithAReloadAndGrantNothing) {
  const auto [player, ticket] = LoginDevice("a");
  const auto [other, otherTicket] = LoginDevice("b");
  const Json mine = Give(ticket, Json{{"ItemId", "RareCrate"}});
  const Json second = Give(ticket, Json{{"ItemId", "EpicCrate"}});
  const Json theirs = Give(otherTicket, Json{{"ItemId", "RareCrate"}});
  const Json warp = Give(ticket, Json{{"ItemId", "Timewarp1h"}});
  const uint32_t seed = SeedOf(mine, player);
  const Json id = mine["ItemInstanceId"];
  struct Case {
    const char* name;
    Json args;
    const char* errorHas;
  };
  // Each case is meant to break one thing, and the expected error text shows that it was refused
  // for that reason and not by an earlier check. The foreign case even carries the seed that is
  // right for the owner, which leaves ownership as the obstacle.
  const Case cases[] = {
      {"zero ids", Json{{"ItemInstanceIds", Json::array()}, {"Seed", seed}}, "exactly one"},
      {"two ids", Json{{"ItemInstanceIds", {id, second["ItemInstanceId"]}}, {"Seed", seed}}, "exactly one"},
      {"unknown", Json{{"ItemInstanceIds", {"nope"}}, {"Seed", seed}}, "No unopened item instance"},
      {"foreign", Json{{"ItemInstanceIds", {theirs["ItemInstanceId"]}}, {"Seed", SeedOf(theirs, other)}},
       "No unopened item instance"},
      {"not a bundle", Json{{"ItemInstanceIds", {warp["ItemInstanceId"]}}, {"Seed", seed}}, "not a bundle"},
      {"other seed", Json{{"ItemInstanceIds", {id}}, {"Seed", seed + 1}}, "does not match"},
      {"stale configuration", Json{{"ItemInstanceIds", {id}}, {"Seed", seed}, {"ConfigVersion", 0}},
       "Configuration version 0"},
      {"stale catalog", Json{{"ItemInstanceIds", {id}}, {"Seed", seed}, {"MainCatalogVersion", "old"}},
       "Catalog version"},
      {"unknown world", Json{{"ItemInstanceIds", {id}}, {"Seed", seed}, {"WorldId", "atlantis"}}, "No world"},
      {"not a record", Json{{"ItemInstanceIds", "x"}}, "needs"},
  };
  // The snapshot is taken after all the gifts, so any later difference comes from the refused
  // requests.
  const Json before = Fetch(ticket);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = Call("ProcessItems", ticket, c.args);
    ASSERT_TRUE(r.Body.is_object()) << r.Status;
    EXPECT_FALSE(r.Body.value("Success", true));
    EXPECT_TRUE(r.Body.value("ShouldClientReload", false));
    EXPECT_NE(r.Body.value("ErrorString", std::string()).find(c.errorHas), std::string::npos) << r.Body.dump();
  }
  EXPECT_EQ(Sorted(Fetch(ticket)["Inventory"]), Sorted(before["Inventory"]));
  EXPECT_EQ(Fetch(ticket)["Currencies"], before["Currencies"]);

  // Opened once, the instance is gone; a different player cannot replay the key.
  ASSERT_TRUE(Call("ProcessItems", ticket, Json{{"ItemInstanceIds", {id}}, {"Seed", seed}}).Body.value("Success", false));
  // The other player sends exactly the id and seed that have just succeeded. A stored reply
  // belongs to the player who earned it, so this must fail.
  auto replay = Call("ProcessItems", otherTicket, Json{{"ItemInstanceIds", {id}}, {"Seed", seed}});
  EXPECT_FALSE(replay.Body.value("Success", true));
}

// The account record is the client's own writing: a prestige count written
// there (while the server has counted none) does not pick the drop rates.
TEST_F(ProcessItemsTest, OpensAtTheServersOwnPrestigeCountNotTheAccountRecords) {
  const auto [player, ticket] = LoginDevice("forger");
  const Json record{{"WorldIdToPrestigeCount", {{"main", 12}}}};
  // The server accepts the forged record as client data; the test is about whether the opening
  // then uses it.
  ASSERT_EQ(Client("UpdateUserData", Json{{"Data", {{"Global_Data", record.dump()}}}}, ticket).Status, 200);
  Server::ServerSettings s;
  s.ConfigFolder = SampleConfig();
  const auto& tables = *Server::ServerTables(s).LiveTables;
  // A crate whose opening differs between prestige 0 and 12.
  std::optional<Json> bundle;
  // Each minute gives a new purchase date and with it a new seed. The search stops at the first
  // crate whose items differ between the two prestiges, because with any other crate the test
  // could not tell which count was used.
  for (int minute = 0; minute < 60 && !bundle; ++minute) {
    const std::string date = fmt::format("2026-01-01T00:{:02}:00Z", minute);
    const Json candidate = Give(ticket, Json{{"ItemId", "LegendaryCrate"}, {"PurchaseDate", date}});
    const uint32_t seed = SeedOf(candidate, player);
    // The owned list is empty because the player has only been given unopened crates.
    const auto at0 = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(tables, "main", "LegendaryCrate", 0, {}, seed);
    const auto at12 = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(tables, "main", "LegendaryCrate", 12, {}, seed);
    if (!(at0.Items == at12.Items)) bundle = candidate;
  }
  // The crate must have been found before it is dereferenced below.
  ASSERT_TRUE(bundle) << "no crate of the sample opens differently at prestige 12";
  const uint32_t seed = SeedOf(*bundle, player);
  // The expectation uses prestige 0, the server's own count, not the 12 in the account record.
  const auto expected = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(tables, "main", "LegendaryCrate", 0, {}, seed);
  auto reply = Call("ProcessItems", ticket, Json{{"ItemInstanceIds", {(*bundle)["ItemInstanceId"]}}, {"Seed", seed}});
  ASSERT_TRUE(reply.Body.value("Success", false)) << reply.Body.dump();
  ServerTests::ExpectGrantedCards(reply.Body["Payload"]["ItemGrantResults"], expected.Items);
}

}  // namespace
