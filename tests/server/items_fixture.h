/*
 * Starts a server over the sample content with TestGrantModule added, and gives tests short calls
 * for functions and inventory fetches. A test calls StartItemsServer first, logs a device in, and
 * passes the session ticket to Call or Fetch. The module's functions write through the server's
 * own grant and prestige code inside a normal request, so later fetches and claims find the state
 * where they expect it, without a price having been paid. ExpectGrantedCards then compares a
 * reply's grants with an opening the test worked out itself.
 */
#pragma once
// A local backend serving the sample configuration and catalog, with a test
// module that puts items and balances straight into a player's inventory.
#include <string>

#include "server/items/item_grants.h"
#include "server/items/player_prestige.h"
#include "server/items/server_catalog.h"
#include "tests/server/server_fixture.h"

namespace ServerTests {

// "TestGive" {ItemId, Count} or {Currency, Amount}; "TestSetPrestige" {WorldId, Prestige}.
class TestGrantModule final : public Server::ServerModule {
 public:
  std::string_view Name() const override { return "test-grants"; }
  void Register(Server::ModuleRegistry& registry) override {
    registry.AddFunction("TestGive", [](Server::RequestContext& ctx, const Json& args) {
      // Currency wins if the arguments name both a currency and an item, and the reply then
      // carries no item.
      if (args.contains("Currency")) {
        Server::ItemGrants::AddCurrency(ctx, args["Currency"].get<std::string>(), args["Amount"].get<int64_t>());
        return Server::FunctionResult::Ok();
      }
      const auto catalog = Server::ServerCatalog::For(ctx.Settings);
      const auto* item = catalog->Find(args["ItemId"].get<std::string>());
      if (!item) return Server::FunctionResult::Error("no item");
      const int count = args.value("Count", 1);
      // Count applies to cards only. Anything else gets a single instance, so a crate with Count 3
      // still yields one; TestGiveBundles is the way to get several.
      std::optional<Json> granted = Backend::ItemClasses::IsCard(item->ItemClass)
                                        ? Server::ItemGrants::AddCards(ctx, *item, count)
                                        : Server::ItemGrants::CreateInstance(ctx, *item);
      if (!granted) return Server::FunctionResult::Error("not granted");
      // The date is replaced after the grant, in the stored row and in the reply, so that both
      // show the same one.
      if (args.contains("PurchaseDate")) {
        auto update = ctx.Db.Prepare("UPDATE inventory_items SET purchase_date = ?1 WHERE instance_id = ?2");
        update.Bind(1, args["PurchaseDate"].get<std::string>()).Bind(2, (*granted)["ItemInstanceId"].get<std::string>()).Run();
        (*granted)["PurchaseDate"] = args["PurchaseDate"];
      }
      return Server::FunctionResult::Ok(*granted);
    });
    // "TestGiveBundles" {ItemIds, Count, BaseMs}: Count instances of each bundle, one millisecond apart.
    registry.AddFunction("TestGiveBundles", [](Server::RequestContext& ctx, const Json& args) {
      const auto catalog = Server::ServerCatalog::For(ctx.Settings);
      const int count = args.value("Count", 1);
      int64_t ms = args.value("BaseMs", int64_t{0});
      const int64_t now = ctx.NowMs;
      for (const auto& id : args["ItemIds"]) {
        const auto* item = catalog->Find(id.get<std::string>());
        if (!item) return Server::FunctionResult::Error("no item");
        for (int i = 0; i < count; ++i) {
          // The request's clock is moved for each instance, and it runs on across the ids: two ids
          // with Count 3 and BaseMs 1000 use 1000 to 1002 and then 1003 to 1005.
          ctx.NowMs = ms++;
          if (!Server::ItemGrants::CreateInstance(ctx, *item)) return Server::FunctionResult::Error("not granted");
        }
      }
      // Gives the request its real time back for whatever still runs after the grants.
      ctx.NowMs = now;
      return Server::FunctionResult::Ok();
    });
    registry.AddFunction("TestSetPrestige", [](Server::RequestContext& ctx, const Json& args) {
      // Sets the count directly, with no check here that the player has earned it.
      Server::PlayerPrestige::Set(ctx, args["WorldId"].get<std::string>(), args["Prestige"].get<int>());
      return Server::FunctionResult::Ok();
    });
  }
};

// The granted item instances of a reply ("ItemGrantResults") are exactly the
// expected opening's cards, in its order.
template <class Counts>
void ExpectGrantedCards(const Json& grants, const Counts& expected) {
  // The assert leaves this function on a mismatch, so the loop below never indexes past the
  // grants.
  ASSERT_EQ(grants.size(), expected.size());
  size_t i = 0;
  for (const auto& [id, count] : expected) {
    EXPECT_EQ(grants[i]["ItemId"], id);
    EXPECT_EQ(grants[i]["UsesIncrementedBy"], count);
    ++i;
  }
}

class ItemsServerFixture : public ServerFixture {
 protected:
  std::string SampleConfig() const { return std::string(VIDHOUSE_TEST_SOURCE_DIR) + "/content/config"; }

  void StartItemsServer(int workers = 4) {
    auto settings = Settings();
    settings.ConfigFolder = SampleConfig();
    settings.WorkerThreads = workers;
    std::vector<std::unique_ptr<Server::ServerModule>> extra;
    extra.push_back(std::make_unique<TestGrantModule>());
    ASSERT_TRUE(server.Start(settings, std::move(extra)));
  }

  // A function call with the session ticket and the sample's versions.
  Reply Call(const std::string& function, const std::string& ticket, Json args = Json::object()) {
    // The ticket always replaces one in args, while the versions are filled in only when absent,
    // so a test can send a stale one.
    args["SessionTicket"] = ticket;
    if (!args.contains("ConfigVersion")) args["ConfigVersion"] = 1;
    if (!args.contains("MainCatalogVersion")) args["MainCatalogVersion"] = "main";
    return Function(function, args);
  }

  Json Fetch(const std::string& ticket) {
    Reply r = Call("FetchInventory", ticket);
    // The failure does not end the test. A body that is not an object gives the caller a null Json
    // instead.
    EXPECT_TRUE(r.Body.is_object() && r.Body.value("Success", false)) << r.Body.dump();
    return r.Body.is_object() ? r.Body["Payload"] : Json();
  }
};

}  // namespace ServerTests
