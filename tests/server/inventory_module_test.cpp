// Currencies and items of each player.
#include <fstream>
#include <thread>

#include "tests/server/hold_gate.h"
#include "tests/server/server_fixture.h"

namespace {

using ServerTests::Json;

// Runs the server with a small currency list of its own instead of the sample catalog, so the
// starting balances are known exactly: 50 HA, 1 FC and no SU.
class InventoryModuleTest : public ServerTests::ServerFixture {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.Path() / "config");
    std::filesystem::create_directories(dir.Path() / "catalog");
    // The settings name only the config folder; the catalog goes into a folder beside it. The file
    // is written before Start, so it is in place whenever the server reads it.
    std::ofstream(dir.Path() / "catalog" / "currencies.json")
        << R"([{"CurrencyCode": "HA", "InitialDeposit": 50}, {"CurrencyCode": "SU", "InitialDeposit": 0},
              {"CurrencyCode": "FC", "InitialDeposit": 1}])";
    auto settings = Settings();
    settings.ConfigFolder = (dir.Path() / "config").string();
    ASSERT_TRUE(server.Start(settings, {}));
  }

  // The ticket travels inside the arguments, so an entry of that name in args is overwritten.
  ServerTests::Reply Call(const std::string& function, const std::string& ticket, Json args = Json::object()) {
    args["SessionTicket"] = ticket;
    return Function(function, args);
  }
};

TEST_F(InventoryModuleTest, StartingBalancesAreDepositedOncePerPlayer) {
  const auto [player, ticket] = LoginDevice("device-a");
  // The second round is the real check: a deposit made on every fetch would show 100 HA and 2 FC.
  for (int i = 0; i < 2; ++i) {
    auto reply = Call("FetchInventory", ticket);
    ASSERT_EQ(reply.Status, 200);
    ASSERT_TRUE(reply.Body["Success"]) << reply.Body.dump();
    EXPECT_EQ(reply.Body["Payload"]["Currencies"], (Json{{"HA", 50}, {"FC", 1}})) << "a zero deposit adds no row";
    EXPECT_TRUE(reply.Body["Payload"]["Inventory"].empty());
  }
}

// Rows as stored, and the inventory a fetch reports for them.
TEST_F(InventoryModuleTest, AFetchReportsEveryRowAsTheDeviceReadsIt) {
  const auto [player, ticket] = LoginDevice("device-a");
  // Rows are written straight to the table, past the grant code, because some of them hold values
  // the test wants read as they are stored. The player needs an init-capture, since C++17 lambdas
  // cannot capture a structured binding by name.
  ASSERT_TRUE(server.RunInTransaction([&, player = player](Engine::Sql::Database& db) {
    struct Row {
      const char* Id;
      const char* Item;
      const char* Class;
      std::optional<int64_t> Uses;
      std::optional<std::string> Custom;
      std::optional<std::string> Date;
    };
    // The pairs i2 and i4, i5 and i7, i8 and i9 share a card and must merge. The other rows stand
    // alone and cover missing uses, escaped quotes and custom data that is valid JSON but not an
    // object.
    const Row rows[] = {
        {"i1", "crate", "Bundle", std::nullopt, std::nullopt, "2026-01-01T00:00:00.000Z"},
        {"i2", "card_a", "Manager", 2, R"({"Rank":"3"})", std::nullopt},
        {"i3", "warp", "timewarp", 1, R"({"Note":"a \"quoted\" text"})", std::nullopt},
        {"i4", "card_a", "Manager", 5, R"({"Rank":"0"})", std::nullopt},
        {"i5", "card_b", "Gear", std::nullopt, "not json", std::nullopt},
        {"i6", "odd", "Bundle", 1, "[1,2]", std::nullopt},
        {"i7", "card_b", "Gear", std::nullopt, std::nullopt, std::nullopt},
        {"i8", "card_c", "Business", 2147483647, R"({"Level":"2"})", std::nullopt},
        {"i9", "card_c", "Business", 9, std::nullopt, std::nullopt},
    };
    auto insert = db.Prepare(
        "INSERT INTO inventory_items (instance_id, player_id, item_id, item_class, remaining_uses, custom_data, "
        "catalog_version, purchase_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'main', ?7)");
    for (const Row& r : rows) {
      // One statement serves all rows, so it is reset before each. Every parameter is then bound
      // again, nulls included, so nothing carries over from the row before.
      insert.Reset();
      insert.Bind(1, r.Id).Bind(2, player).Bind(3, r.Item).Bind(4, r.Class);
      r.Uses ? insert.Bind(5, *r.Uses) : insert.BindNull(5);
      r.Custom ? insert.Bind(6, *r.Custom) : insert.BindNull(6);
      r.Date ? insert.Bind(7, *r.Date) : insert.BindNull(7);
      // Returning false stops at the first failed insert and makes the surrounding assert fail.
      if (!insert.Run()) return false;
    }
    return true;
  }));
  const auto reply = Call("FetchInventory", ticket);
  ASSERT_TRUE(reply.Body["Success"]) << reply.Body.dump();
  // The four members every reported item has. Optional ones are added below only where they are
  // expected, because the comparison is exact and an extra member would fail it.
  auto item = [](const char* id, const char* itemId, const char* itemClass) {
    return Json{{"ItemInstanceId", id}, {"ItemId", itemId}, {"ItemClass", itemClass}, {"CatalogVersion", "main"}};
  };
  // The crate has no stored uses and is not a card, so no RemainingUses member is expected, unlike
  // for the cards.
  Json crate = item("i1", "crate", "Bundle");
  crate["PurchaseDate"] = "2026-01-01T00:00:00.000Z";
  // Rows i2 and i4 merge as 2 + 5 = 7. The stack keeps the instance id and the rank of the first
  // row, so the "0" of i4 is dropped.
  Json cardA = item("i2", "card_a", "Manager");
  cardA["RemainingUses"] = 7;  // one stack per card: the uses add up
  cardA["CustomData"] = {{"Rank", "3"}};
  Json warp = item("i3", "warp", "timewarp");
  warp["RemainingUses"] = 1;
  warp["CustomData"] = {{"Note", "a \"quoted\" text"}};
  // Rows i5 and i7 merge as 1 + 1 = 2 under the id of i5.
  Json cardB = item("i5", "card_b", "Gear");
  cardB["RemainingUses"] = 2;  // no uses stored counts as one each
  cardB["CustomData"] = {{"Rank", "0"}};  // unreadable custom data: a card still has a rank
  Json odd = item("i6", "odd", "Bundle");
  odd["RemainingUses"] = 1;  // custom data that is no object is left out
  // Rows i8 and i9 would add up to 2147483656, which is above the 32-bit signed maximum. The
  // stored Level stays, and the missing Rank is filled in beside it.
  Json cardC = item("i8", "card_c", "Business");
  cardC["RemainingUses"] = 2147483647;  // capped at what the device reads
  cardC["CustomData"] = {{"Level", "2"}, {"Rank", "0"}};
  // Array order counts in this comparison: a merged stack stands where its first row stood.
  EXPECT_EQ(reply.Body["Payload"]["Inventory"], (Json{crate, cardA, warp, cardB, odd, cardC}));
  EXPECT_EQ(reply.Body["Payload"]["Currencies"], (Json{{"HA", 50}, {"FC", 1}}));
}

// Holds the one writer at a gate.
class HoldWriterModule final : public Server::ServerModule {
 public:
  // The gate is only borrowed and has to outlive every HoldWriter call.
  explicit HoldWriterModule(ServerTests::HoldGate& gate) : gate_(gate) {}
  std::string_view Name() const override { return "hold-writer"; }
  void Register(Server::ModuleRegistry& registry) override {
    registry.AddFunction("HoldWriter", [this](Server::RequestContext& ctx, const Json&) {
      // The write comes before the wait, so the call already occupies the writer when it stops at
      // the gate.
      ctx.Db.Prepare("CREATE TABLE IF NOT EXISTS held (x INTEGER)").Run();
      gate_.Wait();
      return Server::FunctionResult::Ok();
    }, Server::Access::Anonymous);
  }

 private:
  ServerTests::HoldGate& gate_;
};

// Once a player's starting balances are in, a fetch only reads: it is
// answered while the writer is busy with others' writes.
TEST_F(InventoryModuleTest, AFetchIsAReadThatDoesNotWaitForTheWriter) {
  // SetUp has already started a server without the extra module, so it is stopped and started
  // again on the same folders.
  server.Stop();
  auto settings = Settings();
  settings.ConfigFolder = (dir.Path() / "config").string();
  ServerTests::HoldGate hold;
  std::vector<std::unique_ptr<Server::ServerModule>> extra;
  extra.push_back(std::make_unique<HoldWriterModule>(hold));
  ASSERT_TRUE(server.Start(settings, std::move(extra)));
  const auto [player, ticket] = LoginDevice("device-a");
  ASSERT_TRUE(Call("FetchInventory", ticket).Body["Success"]);  // deposits the starting balances

  std::thread holder([&] { Function("HoldWriter", Json::object()); });
  // Without this wait the fetches could run before the writer is held, and the test would pass
  // without proving anything.
  ASSERT_TRUE(hold.WaitForArrivals(1));
  for (int i = 0; i < 3; ++i) {
    const auto reply = Call("FetchInventory", ticket);
    EXPECT_EQ(reply.Status, 200) << "fetch " << i << " waited for the writer";
    EXPECT_EQ(reply.Body["Payload"]["Currencies"], (Json{{"HA", 50}, {"FC", 1}})) << i;
  }
  // Opened before the join; otherwise the join would sit until the gate's own ten-second limit
  // runs out.
  hold.Open();
  holder.join();
}

TEST_F(InventoryModuleTest, AnInventoryNeedsASessionTicket) {
  auto anonymous = Function("FetchInventory", Json::object());
  // The type is checked first because value() throws on anything that is not an object.
  EXPECT_FALSE(anonymous.Body.is_object() && anonymous.Body.value("Success", false)) << "no ticket, no inventory";
}

}  // namespace
