// The local backend's configuration functions, called the way the server
// calls them: inside a transaction on the real schema.
#include <gtest/gtest.h>

#include "backend/config/config_loader.h"
#include "server/accounts/accounts_module.h"
#include "server/core/player_store.h"
#include "server/core/schema.h"
#include "server/inventory/inventory_module.h"
#include "backend/game_settings_object.h"
#include "server/modules/config_module.h"
#include "server/run/run_module.h"
#include "tests/support/test_support.h"

namespace {

using namespace Server;

// Keeps each registered function handler under its name so that Call can look it up later. Client
// requests and routes are dropped, and the Access argument is ignored, so these tests exercise the
// handlers without any access rule in front of them.
class CapturingRegistry : public ModuleRegistry {
 public:
  void AddFunction(std::string name, FunctionHandler handler, Access) override { Functions[name] = std::move(handler); }
  void AddClientRequest(std::string, ClientHandler, Access) override {}
  void AddRoute(std::string, std::string, RouteHandler) override {}
  std::map<std::string, FunctionHandler> Functions;
};

class ConfigModuleTest : public ::testing::Test {
 protected:
  // The schema has to exist before the two players can be inserted, so the migrations come first.
  // A failed ASSERT_TRUE here also keeps gtest from running the test body on a half-built
  // database.
  void SetUp() override {
    ASSERT_TRUE(db_.OpenInMemory());
    ASSERT_TRUE(ApplyMigrations(db_, "accounts", AccountsModule().Migrations()));
    ASSERT_TRUE(ApplyMigrations(db_, "inventory", InventoryModule().Migrations()));
    ASSERT_TRUE(ApplyMigrations(db_, "config", module_.Migrations()));
    ASSERT_TRUE(ApplyMigrations(db_, "run", RunModule().Migrations()));
    ASSERT_TRUE(db_.Exec("INSERT INTO players (id, created_ms) VALUES ('P1', 0), ('P2', 0)"));
    const char* source = std::getenv("VIDHOUSE_SOURCE_DIR");
    // Building a filesystem path from a null pointer is undefined, so a missing environment
    // variable has to stop the set-up before the next line.
    ASSERT_TRUE(source);
    settings_.ConfigFolder = (std::filesystem::path(source) / "content" / "config").string();
    module_.Register(registry_);
  }

  // Each call builds a new RequestContext over the same db_ and settings_, so what one call stores
  // is seen by the next; the tests that ask twice depend on this. The lookup uses at(), which
  // throws on an unregistered name instead of calling an empty handler.
  FunctionResult Call(const std::string& name, const Json& args, const std::string& player = "P1") {
    RequestContext ctx{player, db_, settings_, 1000};
    return registry_.Functions.at(name)(ctx, args);
  }

  Engine::Sql::Database db_;
  ServerSettings settings_;
  ConfigModule module_;
  CapturingRegistry registry_;
};

TEST_F(ConfigModuleTest, GetConfigsServesTheRequestedTables) {
  Json keys = Scripts::Configs::TitleDataKeys();
  FunctionResult r = Call("GetConfigs", {{"Keys", keys}, {"ConfigVersion", 1}});
  ASSERT_TRUE(r.Success) << r.ErrorString;
  EXPECT_EQ(r.Payload["Configs"].size(), keys.size());
  EXPECT_TRUE(r.Payload["Configs"]["Worlds"].is_string());
  // An unknown version gets the live tables; unknown keys are left out.
  FunctionResult other = Call("GetConfigs", {{"Keys", {"Worlds", "../../secrets"}}, {"ConfigVersion", 77}});
  ASSERT_TRUE(other.Success);
  // A size of exactly 1 shows that the path-like key neither fails the request nor appears in the
  // reply.
  EXPECT_EQ(other.Payload["Configs"].size(), 1u);
  EXPECT_EQ(other.Payload["Configs"]["Worlds"], r.Payload["Configs"]["Worlds"]);
}

TEST_F(ConfigModuleTest, OlderVersionsStayServed) {
  // A version the database kept from an earlier folder.
  auto st = db_.Prepare("INSERT INTO config_tables (version, key, value) VALUES (0, 'Worlds', '[]')");
  // The text '[]' works as a marker: the same text has to come back below, not the live table that
  // an unknown version such as 77 gets.
  ASSERT_TRUE(st.Run());
  FunctionResult r = Call("GetConfigs", {{"Keys", {"Worlds"}}, {"ConfigVersion", 0}});
  ASSERT_TRUE(r.Success);
  EXPECT_EQ(r.Payload["Configs"]["Worlds"], "[]");
}

TEST_F(ConfigModuleTest, GameSettingsNameEveryField) {
  FunctionResult r = Call("getEntityVersionedGameSettings", {{"Version", "1.0.0"}, {"Platform", "Linux"}});
  ASSERT_TRUE(r.Success) << r.ErrorString;
  const Json& map = r.Payload["GameSettings"];
  Scripts::GameSettingsObject defaults;
  // The names come from the object's own VisitFields, so a field added there is checked here
  // without touching this test. Only presence is compared, except for MainWorldId.
  defaults.VisitFields([&](const char* name, const auto&) { EXPECT_TRUE(map.contains(name)) << name; });
  EXPECT_EQ(map["MainWorldId"], "main");
}

TEST_F(ConfigModuleTest, MigrateUserGrantsOnceForAnOldAccount) {
  // A player without a currency row counts as 0, so the differences below work either way. The
  // statement is prepared anew on each call and reads the current amount.
  auto balance = [&] {
    auto st = db_.Prepare("SELECT amount FROM inventory_currencies WHERE player_id = 'P1' AND currency = 'HA'");
    return st.Step() ? st.Int(0) : 0;
  };
  EXPECT_FALSE(Call("migrateUser", Json::object()).Success);  // no account record
  ASSERT_TRUE(PlayerStore::Update(db_, "P1", PlayerStore::DataKind::Player,
                                  {{"Global_Data", R"({"Version": 2, "WorldIdToPrestigeCount": {"main": 7}})"}}, 1));
  ASSERT_TRUE(db_.Exec("INSERT INTO run_state (player_id, world_id, prestige) VALUES ('P1', 'main', 7)"));
  {
    // Starting balances are created before `start` is read; otherwise a starting amount of HA
    // could be mistaken for part of the grant.
    RequestContext ctx{"P1", db_, settings_, 1000};
    ASSERT_TRUE(InventoryModule::EnsureStartingBalances(ctx));
  }
  const int64_t start = balance();
  FunctionResult r = Call("migrateUser", Json::object());
  ASSERT_TRUE(r.Success) << r.ErrorString;
  // The server's run_state row holds 7 prestiges at 500 each, which gives 3500.
  EXPECT_EQ(r.Payload["Amount"], 3500);
  EXPECT_EQ(balance() - start, 3500);
  // Asking again (say the reply was lost) grants nothing more.
  EXPECT_TRUE(Call("migrateUser", Json::object()).Success);
  EXPECT_EQ(balance() - start, 3500);
  // A current account has nothing due.
  ASSERT_TRUE(PlayerStore::Update(db_, "P2", PlayerStore::DataKind::Player, {{"Global_Data", R"({"Version": 3})"}}, 1));
  EXPECT_FALSE(Call("migrateUser", Json::object(), "P2").Success);
}

}  // namespace

namespace {

// The expected answer is success with an amount of 0, unlike the failure that a version 3 account
// gets above. Such a player still uses up the one migration, which the second call in the loop
// checks.
TEST_F(ConfigModuleTest, MigrateUserPaysNothingForWhatOnlyTheAccountRecordClaims) {
  // The record is written by the client: whatever old version and prestige
  // counts it claims, a player the server never saw prestige gets nothing.
  const std::vector<std::string> records = {
      R"({"Version": 2, "WorldIdToPrestigeCount": {"main": 999}})",
      R"({"Version": 1, "WorldIdToPrestigeCount": {"main": 2147483647}})",
      R"({"Version": 1, "WorldIdToPrestigeCount": {"no_such_world": 40, "main": 3}})",
      R"({"Version": 1, "WorldIdToPrestigeCount": {"festival": 9}})",
      R"({"Version": 0, "WorldIdToPrestigeCount": {"main": -5}})",
      R"({"Version": 2})",
  };
  int n = 0;
  for (const auto& record : records) {
    SCOPED_TRACE(record);
    // Every record gets its own player, M0 to M5, because a migration is remembered per player and
    // would otherwise carry over into the next case.
    const std::string player = "M" + std::to_string(n++);
    ASSERT_TRUE(db_.Exec("INSERT INTO players (id, created_ms) VALUES ('" + player + "', 0)"));
    ASSERT_TRUE(PlayerStore::Update(db_, player, PlayerStore::DataKind::Player, {{"Global_Data", record}}, 1));
    FunctionResult r = Call("migrateUser", Json::object(), player);
    ASSERT_TRUE(r.Success) << r.ErrorString;
    EXPECT_EQ(r.Payload["Amount"], 0);
    // SUM over no rows is NULL in SQL, so COALESCE turns it into 0. An aggregate without GROUP BY
    // yields one row even then, which is why Step must succeed.
    auto st = db_.Prepare("SELECT COALESCE(SUM(amount), 0) FROM inventory_currencies WHERE player_id = ?1 AND currency = 'HA'");
    st.Bind(1, player);
    ASSERT_TRUE(st.Step());
    const int64_t before = st.Int(0);
    // Once per player: prestiges counted later do not reopen it.
    ASSERT_TRUE(db_.Exec("INSERT INTO run_state (player_id, world_id, prestige) VALUES ('" + player + "', 'main', 4)"));
    // Run_state now holds 4 prestiges, which would pay 4 * 500 = 2000 if the first call had left
    // the migration open.
    EXPECT_EQ(Call("migrateUser", Json::object(), player).Payload["Amount"], 0);
    // The statement has already been stepped, so it is reset before it is bound and run again.
    st.Reset();
    st.Bind(1, player);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int(0), before);
  }
}

TEST_F(ConfigModuleTest, MigrateUserTakesTheServersOwnPrestigeCountOverTheRecord) {
  // Once the server has counted a world's prestiges, the record's claim for
  // that world no longer counts, whether higher or lower.
  ASSERT_TRUE(db_.Exec("INSERT INTO players (id, created_ms) VALUES ('S1', 0)"));
  ASSERT_TRUE(db_.Exec("INSERT INTO run_state (player_id, world_id, prestige) VALUES ('S1', 'main', 2)"));
  ASSERT_TRUE(PlayerStore::Update(db_, "S1", PlayerStore::DataKind::Player,
                                  {{"Global_Data", R"({"Version": 1, "WorldIdToPrestigeCount": {"main": 9, "festival": 1}})"}},
                                  1));
  FunctionResult r = Call("migrateUser", Json::object(), "S1");
  ASSERT_TRUE(r.Success) << r.ErrorString;
  // Taking the record's 9 for main would give 4500, and adding the festival's 1 to the server's 2
  // would give 1500; only 1000 fits the rule.
  EXPECT_EQ(r.Payload["Amount"], 2 * 500);  // the best world counts: main at the server's 2
}

}  // namespace
