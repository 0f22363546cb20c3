// The display-name request and the player events: what the server stores,
// and what it refuses whatever the client sends.
#include "tests/server/server_fixture.h"

namespace ServerTests {
namespace {

// Runs against a server started with the project's own config folder. Tests send requests as a
// client would, then read the database directly, so a refusal is checked by what was stored as
// well as by the reply.
class AccountRequestsTest : public ServerFixture {
 protected:
  void SetUp() override {
    Server::ServerSettings s = Settings();
    s.ConfigFolder = std::string(VIDHOUSE_TEST_SOURCE_DIR) + "/content/config";
    // A fatal failure here makes the test framework skip the test body, so no request is sent to a
    // server that did not start.
    ASSERT_TRUE(server.Start(s, {}));
  }
  // Gives an empty optional both when the player has no row and when the name is NULL; either one
  // fails a comparison with an expected name.
  std::optional<std::string> StoredName(const std::string& player) {
    std::optional<std::string> name;
    EXPECT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto st = db.Prepare("SELECT display_name FROM players WHERE id = ?1");
      st.Bind(1, player);
      if (st.Step() && !st.IsNull(0)) name = st.Text(0);
      return true;
    }));
    return name;
  }
  int64_t Count(const std::string& sql) {
    // Starts at -1 so that a query yielding no row cannot pass for a count of 0.
    int64_t n = -1;
    EXPECT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto st = db.Prepare(sql);
      if (st.Step()) n = st.Int(0);
      return true;
    }));
    return n;
  }
};

// The name has 11 characters but 12 bytes in UTF-8, because ë takes two. It must come back
// unchanged from the reply, the players row and the profile.
TEST_F(AccountRequestsTest, ADisplayNameIsStoredAndShownInTheProfile) {
  auto [player, ticket] = LoginDevice("name-ok");
  Reply r = Client("UpdateUserTitleDisplayName", Json{{"DisplayName", "Zoë Streams"}}, ticket);
  ASSERT_EQ(r.Status, 200) << r.Body.dump();
  EXPECT_EQ(r.Body["data"]["DisplayName"], "Zoë Streams");
  EXPECT_EQ(StoredName(player), "Zoë Streams");
  Reply profile = Client("GetPlayerProfile", Json{{"ProfileConstraints", {{"ShowDisplayName", true}}}}, ticket);
  EXPECT_EQ(profile.Body["data"]["PlayerProfile"]["DisplayName"], "Zoë Streams");
}

TEST_F(AccountRequestsTest, NamesTheWindowWouldRefuseAreRefusedHereToo) {
  auto [player, ticket] = LoginDevice("name-bad");
  // Stores a valid name first. If a refused request below wrote something, the final StoredName
  // check would no longer find "Kept".
  ASSERT_EQ(Client("UpdateUserTitleDisplayName", Json{{"DisplayName", "Kept"}}, ticket).Status, 200);
  struct Case {
    const char* what;
    Json body;
    std::string error;
  };
  // Faults of form, such as 2 or 21 characters, tags, control characters or a wrong type, give
  // InvalidParams. Well-formed names with refused content give ProfaneDisplayName, so a client can
  // tell the two apart.
  const Case cases[] = {
      {"too short", Json{{"DisplayName", "Av"}}, "InvalidParams"},
      {"too long", Json{{"DisplayName", std::string(21, 'a')}}, "InvalidParams"},
      {"10,000 characters", Json{{"DisplayName", std::string(10000, 'a')}}, "InvalidParams"},
      {"rich-text tags", Json{{"DisplayName", "<color=red>Ava"}}, "InvalidParams"},
      {"a control character", Json{{"DisplayName", "Av\na"}}, "InvalidParams"},
      {"a filtered word", Json{{"DisplayName", "TheScammer"}}, "ProfaneDisplayName"},
      {"a web domain", Json{{"DisplayName", "visit-me.com"}}, "ProfaneDisplayName"},
      {"not a text", Json{{"DisplayName", 12}}, "InvalidParams"},
      {"no name", Json::object(), "InvalidParams"},
  };
  for (const Case& c : cases) {
    Reply r = Client("UpdateUserTitleDisplayName", c.body, ticket);
    EXPECT_EQ(r.Status, 400) << c.what << ": " << r.Body.dump();
    EXPECT_EQ(r.Body.value("error", ""), c.error) << c.what;
  }
  // Text that is not UTF-8 never reaches the store either.
  Reply raw = Post("/Client/UpdateUserTitleDisplayName", "{\"DisplayName\":\"Av\xff\xfe" "a\"}", ticket);
  // The literal above is split after \xfe because the letter a is a hex digit and would be read as
  // part of the escape.
  EXPECT_EQ(raw.Status, 400);
  EXPECT_EQ(StoredName(player), "Kept");
  EXPECT_NE(Client("UpdateUserTitleDisplayName", Json{{"DisplayName", "Nobody"}}).Status, 200);  // no ticket
}

TEST_F(AccountRequestsTest, PlayerEventsOfTheFixedListAreStoredAndOthersRefused) {
  auto [player, ticket] = LoginDevice("player-events");
  Reply ok = Client("WritePlayerEvent", Json{{"EventName", "tutorial_completed"}}, ticket);
  ASSERT_EQ(ok.Status, 200) << ok.Body.dump();
  EXPECT_FALSE(ok.Body["data"].value("EventId", "").empty());
  // The last two cases use the accepted event name, so their refusal can come only from Body: once
  // for its type, once for its 5000-character value.
  const std::vector<std::pair<std::string, Json>> refused = {
      {"unknown name", Json{{"EventName", "granted_myself_gems"}}},
      {"no name", Json::object()},
      {"body not an object", Json{{"EventName", "tutorial_completed"}, {"Body", "x"}}},
      {"body too large", Json{{"EventName", "tutorial_completed"}, {"Body", {{"x", std::string(5000, 'x')}}}}},
  };
  for (const auto& [what, body] : refused) EXPECT_EQ(Client("WritePlayerEvent", body, ticket).Status, 400) << what;
  // One row is the accepted event alone; a refused one that was still written would raise the
  // count.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM player_events WHERE player_id = '" + player + "'"), 1);
}

}  // namespace
}  // namespace ServerTests
