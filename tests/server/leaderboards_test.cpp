// The server's leaderboards: board order and positions, the rows around a
// player, names and tags, bad requests, and that no client request writes a
// score.
#include "server/leaderboards/leaderboard_scores.h"
#include "tests/server/server_fixture.h"

namespace ServerTests {
namespace {

// Scores go straight into the database through the server's own transaction and are read back
// through client requests, so each board is checked by the route a game uses. The two list helpers
// reduce a reply to ids or positions in row order, which lets one comparison cover both content
// and order.
class LeaderboardsTest : public ServerFixture {
 protected:
  void SetUp() override { StartServer(); }

  // Writes a score as a server grant would, at the server time `atMs`.
  void Score(const std::string& player, const std::string& statistic, int64_t value, int64_t atMs) {
    // A failed ASSERT here ends only this helper, not the calling test, which then runs on without
    // the score.
    ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
      // The context carries the time, so a test picks when a score was reached without moving the
      // server's clock.
      Server::RequestContext ctx{player, db, settings, atMs};
      return Server::LeaderboardScores::Set(ctx, statistic, value);
    }));
  }
  std::vector<std::string> Players(const Reply& r) {
    std::vector<std::string> ids;
    for (const auto& row : r.Body["data"]["Leaderboard"]) ids.push_back(row.value("PlayerId", ""));
    return ids;
  }
  std::vector<int> Positions(const Reply& r) {
    std::vector<int> positions;
    // No row can have position -1, so a missing field shows up as a mismatch.
    for (const auto& row : r.Body["data"]["Leaderboard"]) positions.push_back(row.value("Position", -1));
    return positions;
  }

  Server::ServerSettings settings;
};

// p-c is written before p-b, so insertion order cannot pass for the id rule. p-e has the earliest
// time but the lowest value, and must still come last.
TEST_F(LeaderboardsTest, RowsGoByValueThenByWhenItWasReachedThenByPlayer) {
  auto [viewer, ticket] = LoginDevice("board-viewer");
  Score("p-c", "w-SU", 50, 1000);
  Score("p-b", "w-SU", 50, 1000);  // same value, same time: player id decides
  Score("p-a", "w-SU", 50, 2000);  // same value reached later: behind both
  Score("p-d", "w-SU", 90, 3000);
  Score("p-e", "w-SU", 10, 0);
  Score("p-x", "other-SU", 999, 0);  // another board

  Reply all = Client("GetLeaderboard", Json{{"StatisticName", "w-SU"}, {"MaxResultsCount", 100}}, ticket);
  ASSERT_EQ(all.Status, 200) << all.Body.dump();
  EXPECT_EQ(Players(all), (std::vector<std::string>{"p-d", "p-b", "p-c", "p-a", "p-e"}));
  EXPECT_EQ(Positions(all), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(all.Body["data"]["Leaderboard"][0]["StatValue"], 90);

  // Skipping two rows drops p-d and p-b. Positions count from the top of the whole board, so the
  // page starts at 2, not 0.
  Reply page = Client("GetLeaderboard", Json{{"StatisticName", "w-SU"}, {"StartPosition", 2}, {"MaxResultsCount", 2}},
                      ticket);
  EXPECT_EQ(Players(page), (std::vector<std::string>{"p-c", "p-a"}));
  EXPECT_EQ(Positions(page), (std::vector<int>{2, 3}));

  // Setting the same value again keeps the time it was first reached.
  Score("p-a", "w-SU", 50, 500);
  // Had the second write replaced 2000 with 500, p-a would now lead the three scores of 50 and
  // stand at index 1. Index 3 shows that the old time was kept.
  EXPECT_EQ(Players(Client("GetLeaderboard", Json{{"StatisticName", "w-SU"}}, ticket))[3], "p-a");
}

TEST_F(LeaderboardsTest, AroundThePlayerAnswersTheOwnRowOrNothing) {
  auto [player, ticket] = LoginDevice("board-around");
  // The values are 100, 90, 80, 70, 60 and 50, at positions 0 to 5.
  for (int i = 0; i < 6; ++i) Score("other-" + std::to_string(i), "e-TR", 100 - i * 10, 0);
  // A player without a score gets a normal reply with no rows, not an error.
  Reply none = Client("GetLeaderboardAroundPlayer", Json{{"StatisticName", "e-TR"}}, ticket);
  ASSERT_EQ(none.Status, 200) << none.Body.dump();
  EXPECT_TRUE(none.Body["data"]["Leaderboard"].empty());

  Score(player, "e-TR", 75, 0);  // between 80 and 70: position 3
  Reply own = Client("GetLeaderboardAroundPlayer", Json{{"StatisticName", "e-TR"}}, ticket);
  // Without MaxResultsCount the answer is the player's row alone.
  EXPECT_EQ(Players(own), (std::vector<std::string>{player}));
  EXPECT_EQ(Positions(own), (std::vector<int>{3}));
  // Three rows put the player in the middle: 80 at position 2, the own 75 at 3 and 70 at 4.
  Reply three = Client("GetLeaderboardAroundPlayer", Json{{"StatisticName", "e-TR"}, {"MaxResultsCount", 3}}, ticket);
  EXPECT_EQ(Positions(three), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(Players(three)[1], player);
}

TEST_F(LeaderboardsTest, RowsCarryTheDisplayNameOrNullAndTagsWhenAsked) {
  auto [player, ticket] = LoginDevice("board-names");
  Score(player, "w-SU", 5, 0);
  ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
    auto st = db.Prepare("INSERT INTO player_tags (player_id, tag) VALUES (?1, 'title.VIP')");
    st.Bind(1, player);
    return st.Run();
  }));
  Reply plain = Client("GetLeaderboard", Json{{"StatisticName", "w-SU"}}, ticket);
  ASSERT_EQ(plain.Status, 200);
  EXPECT_TRUE(plain.Body["data"]["Leaderboard"][0]["DisplayName"].is_null());
  // The Profile key must be absent, not merely empty, unless the request asks for tags.
  EXPECT_FALSE(plain.Body["data"]["Leaderboard"][0].contains("Profile"));
  Reply tagged = Client("GetLeaderboard",
                        Json{{"StatisticName", "w-SU"}, {"ProfileConstraints", {{"ShowTags", true}}}}, ticket);
  EXPECT_EQ(tagged.Body["data"]["Leaderboard"][0]["Profile"]["Tags"][0]["TagValue"], "title.VIP");
}

TEST_F(LeaderboardsTest, BadRequestsAreRefusedWithAReason) {
  auto [player, ticket] = LoginDevice("board-bad");
  // Each body breaks one rule and is otherwise acceptable, so a refusal points at that rule. The
  // row count is tried just outside its range of 1 to 100.
  const std::vector<std::pair<std::string, Json>> cases = {
      {"not an object", Json::array()},
      {"no statistic", Json::object()},
      {"empty statistic", Json{{"StatisticName", ""}}},
      {"statistic not a text", Json{{"StatisticName", 5}}},
      {"statistic too long", Json{{"StatisticName", std::string(129, 's')}}},
      {"negative start", Json{{"StatisticName", "s"}, {"StartPosition", -1}}},
      {"start not whole", Json{{"StatisticName", "s"}, {"StartPosition", 1.5}}},
      {"no rows asked", Json{{"StatisticName", "s"}, {"MaxResultsCount", 0}}},
      {"too many rows", Json{{"StatisticName", "s"}, {"MaxResultsCount", 101}}},
      {"count as text", Json{{"StatisticName", "s"}, {"MaxResultsCount", "10"}}},
      {"constraints not an object", Json{{"StatisticName", "s"}, {"ProfileConstraints", 1}}},
  };
  for (const auto& [what, body] : cases) {
    for (const char* request : {"GetLeaderboard", "GetLeaderboardAroundPlayer"}) {
      // The case name decides what runs: names containing "start" are sent only to GetLeaderboard.
      // Renaming a case can therefore change its coverage.
      if (std::string(what).find("start") != std::string::npos && std::string(request) != "GetLeaderboard") continue;
      Reply r = Client(request, body, ticket);
      EXPECT_EQ(r.Status, 400) << request << ", " << what << ": " << r.Body.dump();
      EXPECT_EQ(r.Body.value("error", ""), "InvalidParams") << request << ", " << what;
    }
  }
  EXPECT_NE(Client("GetLeaderboard", Json{{"StatisticName", "s"}}).Status, 200);  // no ticket
}

TEST_F(LeaderboardsTest, NoClientRequestWritesAScore) {
  auto [player, ticket] = LoginDevice("board-writer");
  Reply r = Client("UpdatePlayerStatistics",
                   Json{{"Statistics", Json::array({{{"StatisticName", "w-SU"}, {"Value", 1000000}}})}}, ticket);
  EXPECT_NE(r.Status, 200);
  // The status alone would not prove that nothing was stored, so the board is read as well.
  EXPECT_TRUE(Client("GetLeaderboard", Json{{"StatisticName", "w-SU"}}, ticket).Body["data"]["Leaderboard"].empty());
}

TEST_F(LeaderboardsTest, AddedScoresStartFromZeroAndStayWithinTheirRange) {
  // All steps share one transaction, so each Add has to see the uncommitted result of the one
  // before: 30, then 42.
  ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
    Server::RequestContext ctx{"p", db, settings, 0};
    using namespace Server::LeaderboardScores;
    EXPECT_TRUE(Add(ctx, "e-TR", 30));
    EXPECT_TRUE(Add(ctx, "e-TR", 12));
    EXPECT_EQ(Value(ctx, "e-TR", "p"), 42);
    // 2^40 is far above the int32 maximum of 2147483647. The sum is held at that maximum and Add
    // still reports success.
    EXPECT_TRUE(Add(ctx, "e-TR", int64_t{1} << 40));
    EXPECT_EQ(Value(ctx, "e-TR", "p"), std::numeric_limits<int32_t>::max());
    EXPECT_FALSE(Value(ctx, "e-TR", "q"));
    return true;
  }));
}

}  // namespace
}  // namespace ServerTests
