// "GrantWorldCharacter": one character per player and existing world.
#include "server/inventory/world_characters.h"

#include <set>

#include "backend/config/config_tables.h"
#include "tests/server/items_fixture.h"

namespace {

using ServerTests::Json;

// The exact row counts these tests expect hold because each test starts its server with no stored
// characters.
class WorldCharactersTest : public ServerTests::ItemsServerFixture {
 protected:
  void SetUp() override { StartItemsServer(); }

  // Takes the id as Json rather than a string so that a test can also send a value of the wrong
  // type, such as the number 7.
  ServerTests::Reply Grant(const std::string& ticket, const Json& worldId) {
    return Call("GrantWorldCharacter", ticket, Json{{"WorldId", worldId}});
  }
  // Counts the rows of all players straight from the table instead of trusting the replies. The
  // result stays -1 when the query yields no row, so a failed count cannot pass for the 0 of an
  // empty table.
  int64_t StoredCharacters() {
    int64_t rows = -1;
    server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto q = db.Prepare("SELECT COUNT(*) FROM world_characters");
      if (q.Step()) rows = q.Int(0);
      return true;
    });
    return rows;
  }
};

// The cases pin the weekly form: a number, an underscore, a four-digit year, an underscore and a
// configured id. Five leading digits pass and six are refused, and a two-digit year is refused.
TEST(WorldCharacterRequest, NamesAConfiguredWorldOrAWeeklySaveIdOfOne) {
  Scripts::Configs::ConfigTables tables;
  tables.Worlds.resize(2);
  tables.Worlds[0].Id = "festival";
  tables.Worlds[1].Id = "weekly_stream";
  const struct {
    const char* WorldId;
    const char* World;  // nullptr: refused
  } cases[] = {
      {"festival", "festival"},
      {"3_2026_weekly_stream", "weekly_stream"},
      {"12345_2026_festival", "festival"},
      {"weekly_stream", "weekly_stream"},
      {"other", nullptr},
      {"3_2026_other", nullptr},
      {"3_26_festival", nullptr},
      {"123456_2026_festival", nullptr},
      {"_2026_festival", nullptr},
      {"3_2026_", nullptr},
      {"festival_3_2026", nullptr},
      {"3;2026;festival", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.WorldId);
    // For a weekly id the result is the configured row without the prefix: "3_2026_weekly_stream"
    // gives the row whose Id is "weekly_stream".
    const auto* world = Server::WorldCharacters::RequestedWorld(tables, c.WorldId);
    if (c.World) {
      // An assertion, because the next line dereferences the pointer.
      ASSERT_NE(world, nullptr);
      EXPECT_EQ(world->Id, c.World);
    } else {
      EXPECT_EQ(world, nullptr);
    }
  }
}

TEST_F(WorldCharactersTest, ACharacterIsMadeOncePerPlayerAndWorld) {
  const auto [a, ticketA] = LoginDevice("device-a");
  const auto [b, ticketB] = LoginDevice("device-b");
  auto first = Grant(ticketA, "3_2026_weekly_stream");
  ASSERT_TRUE(first.Body["Success"]) << first.Body.dump();
  const std::string id = first.Body["Payload"]["CharacterId"];
  EXPECT_EQ(id.size(), 16u);
  EXPECT_EQ(Grant(ticketA, "3_2026_weekly_stream").Body["Payload"]["CharacterId"], id)
      << "asking again returns the same character";
  EXPECT_NE(Grant(ticketB, "3_2026_weekly_stream").Body["Payload"]["CharacterId"], id)
      << "another player gets a character of their own";
  EXPECT_NE(Grant(ticketA, "festival").Body["Payload"]["CharacterId"], id) << "another world, another character";
  // Player A's weekly character, player B's weekly character and A's festival character make three
  // rows; the repeated request added none.
  EXPECT_EQ(StoredCharacters(), 3);
}

TEST_F(WorldCharactersTest, ForgedWorldsAreRefusedAndStoreNothing) {
  const auto [player, ticket] = LoginDevice("device-forger");
  // 1 << 20 is 1,048,576 characters. The rows that use it leave Error null, so their exact message
  // is open and just its length is bounded.
  const std::string huge(1 << 20, 'x');
  const struct {
    const char* Name;
    Json WorldId;
    const char* Error;
  } cases[] = {
      {"missing", nullptr, "Missing WorldId"},
      {"empty", "", "Missing WorldId"},
      {"a number", 7, "Missing WorldId"},
      {"unknown world", "no_such_world", "No such world: no_such_world"},
      {"a megabyte of text", huge, nullptr},
      {"a megabyte after a weekly prefix", "3_2026_" + huge, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A null row leaves the WorldId field out of the request altogether instead of sending it as
    // null.
    auto reply = c.WorldId.is_null() ? Call("GrantWorldCharacter", ticket) : Grant(ticket, c.WorldId);
    // Must hold before the body is indexed by key, since indexing a string or a number that way
    // throws.
    ASSERT_TRUE(reply.Body.is_object()) << reply.Status;
    EXPECT_FALSE(reply.Body["Success"]);
    if (c.Error) {
      EXPECT_EQ(reply.Body["ErrorString"], c.Error);
    }
    EXPECT_LT(reply.Body.dump().size(), 1000u) << "the refusal does not echo the text back";
  }
  EXPECT_EQ(StoredCharacters(), 0);
}

TEST_F(WorldCharactersTest, WeeksOfOneWorldAreBoundedPerPlayer) {
  const auto [player, ticket] = LoginDevice("device-weeks");
  int64_t made = 0;
  // Each week number makes a different world id, so every request asks for a new character and
  // exactly the five beyond the limit must fail.
  for (int week = 1; week <= Server::WorldCharacters::MaxCharactersPerPlayer + 5; ++week)
    if (Grant(ticket, std::to_string(week) + "_2026_festival").Body["Success"]) ++made;
  EXPECT_EQ(made, Server::WorldCharacters::MaxCharactersPerPlayer);
  // Week 1 was stored before the limit was reached. The lookup of a stored character therefore has
  // to come before the limit is applied.
  EXPECT_TRUE(Grant(ticket, "1_2026_festival").Body["Success"]) << "a stored character is still answered";
}

TEST_F(WorldCharactersTest, TwentyRacingRequestsMakeOneCharacter) {
  const auto [player, ticket] = LoginDevice("device-racer");
  const auto replies = ServerTests::InParallel(20, [&] { return Grant(ticket, "festival"); });
  std::set<std::string> ids;
  for (const auto& reply : replies) {
    ASSERT_TRUE(reply.Body.is_object() && reply.Body["Success"]) << reply.Body.dump();
    ids.insert(reply.Body["Payload"]["CharacterId"].get<std::string>());
  }
  EXPECT_EQ(ids.size(), 1u) << "every copy gets the one character";
  // Checked apart from the ids, because a lost race could leave a second row behind even if all
  // twenty replies named the same character.
  EXPECT_EQ(StoredCharacters(), 1);
}

}  // namespace
