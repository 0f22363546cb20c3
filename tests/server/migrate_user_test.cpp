// "migrateUser" from outside: the one-time reward pays only for prestiges the
// server recorded, however the account record is forged, replayed or raced.
#include "tests/server/server_fixture.h"

namespace {

using ServerTests::Json;

// The tests set two records against each other: the account record, which the client writes itself
// through UpdateUserData, and the run_state rows, which are written here directly in the database.
// The reward and the hard currency balance show which of them the server followed.
class MigrateUserTest : public ServerTests::ServerFixture {
 protected:
  void SetUp() override {
    StartServer();
    std::tie(player, ticket) = LoginDevice("device-migrate");
  }
  void WriteAccountRecord(const std::string& record) {
    auto reply = Client("UpdateUserData", Json{{"Data", {{"Global_Data", record}}}}, ticket);
    ASSERT_EQ(reply.Status, 200) << reply.Body.dump();
  }
  void RecordPrestige(const std::string& world, int count) {
    ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto q = db.Prepare(
          "INSERT INTO run_state (player_id, world_id, prestige) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (player_id, world_id) DO UPDATE SET prestige = excluded.prestige");
      // A second call for the same world replaces the count, so main goes from 3 to 9 later on,
      // not to 12.
      return q.Bind(1, player).Bind(2, world).Bind(3, static_cast<int64_t>(count)).Run();
    }));
  }
  ServerTests::Reply Migrate() { return Function("migrateUser", Json{{"SessionTicket", ticket}}); }
  int64_t Hard() {
    auto reply = Function("FetchInventory", Json{{"SessionTicket", ticket}});
    return reply.Body["Payload"]["Currencies"].value("HA", int64_t{0});
  }

  std::string player, ticket;
};

// No run_state row exists here, so the claimed 999 counts for nothing. The call still succeeds,
// with an amount of 0.
TEST_F(MigrateUserTest, AForgedOldRecordOfANewAccountGetsNothing) {
  WriteAccountRecord(R"({"Version": 2, "WorldIdToPrestigeCount": {"main": 999}})");
  const int64_t before = Hard();
  auto reply = Migrate();
  ASSERT_TRUE(reply.Body["Success"]) << reply.Body.dump();
  EXPECT_EQ(reply.Body["Payload"]["Amount"], 0);
  EXPECT_EQ(Hard(), before);
}

TEST_F(MigrateUserTest, TheRewardFollowsTheServersCountOnceWhateverIsReplayedOrRaced) {
  RecordPrestige("main", 3);
  RecordPrestige("festival", 1);
  WriteAccountRecord(R"({"Version": 2, "WorldIdToPrestigeCount": {"main": 999, "festival": 50}})");
  const int64_t before = Hard();
  const auto replies = ServerTests::InParallel(20, [&] { return Migrate(); });
  for (const auto& reply : replies) {
    // A failed request may have no object as its body, so that is checked before the field is
    // read.
    ASSERT_TRUE(reply.Body.is_object() && reply.Body["Success"]) << reply.Body.dump();
    // Every racing caller is told the full amount, although only one grant reaches the balance.
    EXPECT_EQ(reply.Body["Payload"]["Amount"], 1500) << "the best world at the server's count";
  }
  EXPECT_EQ(Hard(), before + 1500) << "granted once";

  // Replayed later, after more prestiges and a rewritten record: the same answer, nothing more.
  RecordPrestige("main", 9);
  WriteAccountRecord(R"({"Version": 1})");
  auto replay = Migrate();
  ASSERT_TRUE(replay.Body["Success"]);
  // Nine prestiges on the server no longer matter: the amount was settled by the first call.
  EXPECT_EQ(replay.Body["Payload"]["Amount"], 1500);
  EXPECT_EQ(Hard(), before + 1500);
}

}  // namespace
