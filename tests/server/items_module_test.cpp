// The item functions: the catalog, the inventory fetch, purchases and
// consumption priced and checked by the server, and bundle openings.
#include "core/items/gacha_opening.h"
#include "backend/items/purchase_date.h"
#include "server/items/server_tables.h"
#include "tests/server/items_fixture.h"

namespace {

using ServerTests::Json;

class ItemsModuleTest : public ServerTests::ItemsServerFixture {
 protected:
  void SetUp() override { StartItemsServer(); }

  // A currency that the fetch does not report reads as 0.
  int64_t BalanceOf(const std::string& ticket, const std::string& code) {
    const Json inv = Fetch(ticket);
    return inv["Currencies"].value(code, int64_t{0});
  }
  // Returns the granted item, whose ItemInstanceId later calls need. A failed grant is recorded,
  // but the test carries on.
  Json Give(const std::string& ticket, Json args) {
    auto r = Call("TestGive", ticket, std::move(args));
    EXPECT_TRUE(r.Body.value("Success", false)) << r.Body.dump();
    return r.Body["Payload"];
  }
};

TEST_F(ItemsModuleTest, GetCatalogServesTheServersCatalog) {
  const auto [player, ticket] = LoginDevice("d1");
  auto r = Call("GetCatalog", ticket);
  ASSERT_TRUE(r.Body.value("Success", false)) << r.Body.dump();
  const Json& items = r.Body["Payload"]["Items"];
  // The test reads the catalog from the same folder by itself, so the expected size and first item
  // follow the sample when its content changes.
  const auto catalog = Server::ServerCatalog::For([&] {
    Server::ServerSettings s;
    s.ConfigFolder = SampleConfig();
    return s;
  }());
  ASSERT_EQ(items.size(), catalog->Items.size());
  EXPECT_GT(items.size(), 50u);
  EXPECT_EQ(items[0]["ItemId"], catalog->Items[0].ItemId);
  // Call fills in the catalog version only when it is absent, so "old" reaches the server as sent.
  auto stale = Call("GetCatalog", ticket, Json{{"MainCatalogVersion", "old"}});
  // The default of true makes a reply without a Success member fail here as well.
  EXPECT_FALSE(stale.Body.value("Success", true));
  EXPECT_TRUE(stale.Body.value("ShouldClientReload", false));
}

TEST_F(ItemsModuleTest, PurchasesArePricedByTheServer) {
  const auto [player, ticket] = LoginDevice("d1");
  ASSERT_EQ(BalanceOf(ticket, "HA"), 50);
  struct Case {
    const char* name;
    Json body;
    const char* error;
  };
  // Each case is meant to fail for one reason. LegendaryCrate, for example, is offered at the
  // right 900 in its store, so with 50 HA only the balance can refuse it, and Timewarp1h at 20
  // would be affordable if the price sent were not 1.
  const Case refused[] = {
      {"wrong price", Json{{"ItemId", "Timewarp1h"}, {"VirtualCurrency", "HA"}, {"Price", 1}}, "WrongPrice"},
      {"wrong currency", Json{{"ItemId", "Timewarp1h"}, {"VirtualCurrency", "SC"}, {"Price", 20}}, "WrongVirtualCurrency"},
      {"unknown item", Json{{"ItemId", "Nope"}, {"VirtualCurrency", "HA"}, {"Price", 20}}, "ItemNotFound"},
      {"unknown store", Json{{"ItemId", "RareCrate"}, {"VirtualCurrency", "HA"}, {"Price", 60}, {"StoreId", "X"}},
       "StoreNotFound"},
      {"short balance", Json{{"ItemId", "LegendaryCrate"}, {"VirtualCurrency", "HA"}, {"Price", 900}, {"StoreId", "MainStore"}},
       "InsufficientFunds"},
      {"missing members", Json{{"ItemId", "Timewarp1h"}}, "InvalidParams"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    auto r = Client("PurchaseItem", c.body, ticket);
    EXPECT_EQ(r.Status, 400) << r.Body.dump();
    EXPECT_EQ(r.Body["error"], c.error) << r.Body.dump();
  }
  EXPECT_EQ(BalanceOf(ticket, "HA"), 50) << "nothing was debited";
  EXPECT_TRUE(Fetch(ticket)["Inventory"].empty()) << "nothing was created";

  auto bought = Client("PurchaseItem", Json{{"ItemId", "Timewarp1h"}, {"VirtualCurrency", "HA"}, {"Price", 20}}, ticket);
  ASSERT_EQ(bought.Status, 200) << bought.Body.dump();
  const Json& item = bought.Body["data"]["Items"][0];
  EXPECT_EQ(item["ItemClass"], "timewarp");
  EXPECT_EQ(item["RemainingUses"], 1);
  // 50 - 20 = 30: the accepted purchase is debited once, and the refused ones before it cost
  // nothing.
  EXPECT_EQ(BalanceOf(ticket, "HA"), 30);

  // A store's own price wins over the catalog's.
  Give(ticket, Json{{"Currency", "HA"}, {"Amount", 1000}});
  // The store has to be named in the request for its price of 60 to apply.
  auto crate = Client("PurchaseItem", Json{{"ItemId", "RareCrate"}, {"VirtualCurrency", "HA"}, {"Price", 60},
                                           {"StoreId", "MainStore"}}, ticket);
  ASSERT_EQ(crate.Status, 200) << crate.Body.dump();
  const Json& bundle = crate.Body["data"]["Items"][0];
  EXPECT_EQ(bundle["ItemClass"], "Bundle");
  ASSERT_TRUE(bundle["PurchaseDate"].is_string());
  // The date must also be readable by the parser that client code uses, not merely be some string.
  EXPECT_TRUE(Scripts::Orrindale::BackendExtensions::ParsePurchaseDateTicks(bundle["PurchaseDate"].get<std::string>()));
  // 30 + 1000 - 60 = 970.
  EXPECT_EQ(BalanceOf(ticket, "HA"), 970);
}

TEST_F(ItemsModuleTest, ConsumeChecksOwnerClassAndUses) {
  const auto [a, ticketA] = LoginDevice("a");
  const auto [b, ticketB] = LoginDevice("b");
  // Both instances belong to player a, so b's ticket serves to try someone else's item.
  const std::string warp = Give(ticketA, Json{{"ItemId", "Timewarp4h"}})["ItemInstanceId"];
  const std::string crate = Give(ticketA, Json{{"ItemId", "RareCrate"}})["ItemInstanceId"];
  struct Case {
    const char* name;
    std::string ticket;
    Json body;
    const char* error;
  };
  // Another player's instance gives the same error as one that does not exist, so the answer does
  // not reveal that it is there. Zero and negative counts are refused as invalid parameters before
  // any uses change; subtracting -3 would raise them. The warp has one use, so asking for 2 is
  // already too many.
  const Case refused[] = {
      {"foreign", ticketB, Json{{"ItemInstanceId", warp}, {"ConsumeCount", 1}}, "ItemNotFound"},
      {"unknown", ticketA, Json{{"ItemInstanceId", "nope"}, {"ConsumeCount", 1}}, "ItemNotFound"},
      {"not consumable", ticketA, Json{{"ItemInstanceId", crate}, {"ConsumeCount", 1}}, "ItemNotConsumable"},
      {"more than left", ticketA, Json{{"ItemInstanceId", warp}, {"ConsumeCount", 2}}, "NoRemainingUses"},
      {"zero", ticketA, Json{{"ItemInstanceId", warp}, {"ConsumeCount", 0}}, "InvalidParams"},
      {"negative", ticketA, Json{{"ItemInstanceId", warp}, {"ConsumeCount", -3}}, "InvalidParams"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    auto r = Client("ConsumeItem", c.body, c.ticket);
    EXPECT_EQ(r.Status, 400);
    EXPECT_EQ(r.Body["error"], c.error) << r.Body.dump();
  }
  auto used = Client("ConsumeItem", Json{{"ItemInstanceId", warp}, {"ConsumeCount", 1}}, ticketA);
  // The single use is still there, so none of the refused calls took it.
  ASSERT_EQ(used.Status, 200) << used.Body.dump();
  // The reply still reports the instance with 0 uses, although the next call no longer finds it.
  EXPECT_EQ(used.Body["data"]["RemainingUses"], 0);
  auto again = Client("ConsumeItem", Json{{"ItemInstanceId", warp}, {"ConsumeCount", 1}}, ticketA);
  EXPECT_EQ(again.Body["error"], "ItemNotFound") << "an exhausted instance is gone, never below zero";
  EXPECT_EQ(Fetch(ticketA)["Inventory"].size(), 1u) << "only the crate is left";
}

TEST_F(ItemsModuleTest, FetchReportsOneStackPerCardAndNoDeviceCurrency) {
  const auto [player, ticket] = LoginDevice("d1");
  // Two grants of the same card, 2 and then 3, must show up as one stack of 5.
  Give(ticket, Json{{"ItemId", "vid_ava"}, {"Count", 2}});
  Give(ticket, Json{{"ItemId", "vid_ava"}, {"Count", 3}});
  Give(ticket, Json{{"ItemId", "RareCrate"}});
  // All three balances are stored on the server, but the fetch is expected to report only SC; the
  // two soft currencies are left out.
  Give(ticket, Json{{"Currency", "main_Soft"}, {"Amount", 12345}});
  Give(ticket, Json{{"Currency", "SOFT"}, {"Amount", 60}});
  Give(ticket, Json{{"Currency", "SC"}, {"Amount", 7}});
  const Json inv = Fetch(ticket);
  int cards = 0;
  for (const auto& item : inv["Inventory"]) {
    // The items are told apart by id, so their order does not matter. Whatever is not the card
    // must be the crate.
    if (item["ItemId"] == "vid_ava") {
      ++cards;
      EXPECT_EQ(item["RemainingUses"], 5) << "later grants add to the one stack";
      EXPECT_EQ(item["CustomData"]["Rank"], "0");
    } else {
      EXPECT_EQ(item["ItemClass"], "Bundle");
      EXPECT_TRUE(item["PurchaseDate"].is_string());
    }
  }
  // Needed besides the checks in the loop, which would all pass if the card were missing and would
  // not notice a second stack of 5.
  EXPECT_EQ(cards, 1);
  EXPECT_FALSE(inv["Currencies"].contains("main_Soft"));
  EXPECT_FALSE(inv["Currencies"].contains("SOFT"));
  EXPECT_EQ(inv["Currencies"]["SC"], 7);
}

}  // namespace
