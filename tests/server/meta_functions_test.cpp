// The meta server functions: what they pay comes from the server's own
// tables, once per player, whatever the device sends.
#include <thread>

#include "backend/rules/event_rules.h"
#include "engine/core/calendar.h"
#include "server/leaderboards/leaderboard_scores.h"
#include "server/meta/social_links.h"
#include "server/meta/timed_rewards.h"
#include "tests/server/items_fixture.h"
#include "tests/server/server_fixture.h"

namespace ServerTests {
namespace {

// One logged-in player is shared by the helpers: Call adds the current ticket, and Versioned adds
// the configuration version and world on top. Tests that need another date move the server's
// clock, log in again and carry on. Balances and table rows can be set directly in the database,
// so a test can reach a state without playing up to it.
class MetaFunctionsTest : public ServerFixture {
 protected:
  void SetUp() override {
    Server::ServerSettings s = Settings();
    s.ConfigFolder = std::string(VIDHOUSE_TEST_SOURCE_DIR) + "/content/config";
    // Several workers let the requests of the twenty-thread tests overlap inside the server.
    s.WorkerThreads = 8;
    std::vector<std::unique_ptr<Server::ServerModule>> extra;
    extra.push_back(std::make_unique<TestGrantModule>());
    ASSERT_TRUE(server.Start(s, std::move(extra)));
    std::tie(player, ticket) = LoginDevice("meta-functions");
  }
  // The arguments are taken by value because the ticket is written into them. The ticket is read
  // at call time, so calls after Relogin use the new one.
  Reply Call(const std::string& function, Json args) {
    args["SessionTicket"] = ticket;
    return Function(function, args);
  }
  int64_t Balance(const std::string& code) {
    Reply r = Call("FetchInventory", Json::object());
    // A currency missing from the reply counts as 0.
    return r.Body["Payload"]["Currencies"].value(code, int64_t{0});
  }
  int64_t Hard() { return Balance("HA"); }
  void SetBalance(const std::string& code, int64_t amount) {
    Balance(code);  // starting balances first
    // An existing row is overwritten, not added to, so the balance afterwards is exactly the given
    // amount.
    Sql("INSERT INTO inventory_currencies (player_id, currency, amount) VALUES ('" + player + "', '" + code + "', " +
        std::to_string(amount) + ") ON CONFLICT (player_id, currency) DO UPDATE SET amount = excluded.amount");
  }
  void Sql(const std::string& sql) {
    ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) { return db.Exec(sql); })) << sql;
  }
  // The server's clock at a UTC date (the fixture adds the offset to the real clock).
  void SetServerTime(double unixSeconds) {
    using namespace std::chrono;
    const int64_t real = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Only the difference to the real clock is stored, so server time keeps running from the
    // chosen date instead of standing still.
    clockOffsetMs->store(static_cast<int64_t>(unixSeconds * 1000) - real);
  }
  double ServerNow() const {
    using namespace std::chrono;
    return (duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + clockOffsetMs->load()) / 1000.0;
  }
  // A fresh ticket: tickets are checked against the moved clock too.
  void Relogin() { std::tie(player, ticket) = LoginDevice("meta-functions"); }
  // These three fields replace any values of the same name in the arguments.
  Reply Versioned(const std::string& function, Json args) {
    args["ConfigVersion"] = 1;
    args["WorldId"] = "main";
    args["NonConfigWorldId"] = "main";
    return Call(function, std::move(args));
  }
  // A reply without a Success field counts as refused, so tests that expect success cannot pass on
  // a malformed reply.
  static bool Ok(const Reply& r) { return r.Body.value("Success", false); }

  std::string player, ticket;
};

TEST_F(MetaFunctionsTest, ASocialLinkPaysItsTableRewardOncePerPlayer) {
  const int64_t before = Hard();
  Reply first = Call("socialLinkClicked", Json{{"Name", "Video"}, {"Amount", 10}});
  ASSERT_TRUE(first.Body.value("Success", false)) << first.Body.dump();
  EXPECT_EQ(Hard(), before + 10);
  Reply again = Call("socialLinkClicked", Json{{"Name", "Video"}, {"Amount", 10}});
  EXPECT_TRUE(again.Body.value("Success", false));
  // The repeat is not an error: it succeeds with the first payload, and only the balance shows
  // that nothing more was paid.
  EXPECT_EQ(again.Body["Payload"], first.Body["Payload"]);
  EXPECT_EQ(Hard(), before + 10);  // a second tap pays nothing

  std::vector<std::thread> threads;
  // Twenty claims race for a link not yet claimed. One may pay, so the total is 10 for Video plus
  // 10 for Chat.
  for (int i = 0; i < 20; ++i) threads.emplace_back([&] { Call("socialLinkClicked", Json{{"Name", "Chat"}, {"Amount", 10}}); });
  // All claims must have finished before the balance is read.
  for (auto& t : threads) t.join();
  EXPECT_EQ(Hard(), before + 20);
}

TEST_F(MetaFunctionsTest, ForgedSocialLinkClaimsPayNothing) {
  const int64_t before = Hard();
  const std::vector<std::pair<const char*, Json>> cases = {
      {"a larger amount", Json{{"Name", "News"}, {"Amount", 1000}}},
      {"no name (the old request)", Json{{"Amount", 10}}},
      {"an unknown link", Json{{"Name", "Mine"}, {"Amount", 10}}},
      {"amount as text", Json{{"Name", "News"}, {"Amount", "10"}}},
  };
  for (const auto& [what, args] : cases) {
    Reply r = Call("socialLinkClicked", args);
    // The defaults are the failing values: a reply lacking Success reads as true and one lacking
    // ShouldClientReload as false, so either omission fails the test.
    EXPECT_FALSE(r.Body.value("Success", true)) << what;
    EXPECT_TRUE(r.Body.value("ShouldClientReload", false)) << what;
  }
  EXPECT_EQ(Hard(), before);
}

TEST_F(MetaFunctionsTest, TheVipRewardNeedsALiveSubscriptionTheDeviceClockAndADay) {
  // The seed is the device's local time in seconds, which the server compares with its own clock.
  const auto vip = [&](uint32_t seed, const char* reward = "VIPPack") {
    return Versioned("GrantVIPReward", Json{{"RewardId", reward}, {"Seed", seed}});
  };
  // An hour's difference is an ordinary time zone and must be accepted.
  const auto localNow = [&] { return static_cast<uint32_t>(ServerNow() + 3600); };  // a device an hour east
  EXPECT_FALSE(Ok(vip(localNow()))) << "no subscription";
  // The subscription is written to end 30 days after the server's present time.
  Sql("INSERT INTO vip_subscriptions (player_id, ends_ms) VALUES ('" + player + "', " +
      std::to_string(static_cast<int64_t>(ServerNow() * 1000) + 30LL * 86400 * 1000) + ")");
  EXPECT_FALSE(Ok(vip(localNow(), "EpicCrate"))) << "another bundle";
  // The device would be 21 hours ahead in all, while real time zones reach no further than 14.
  EXPECT_FALSE(Ok(vip(localNow() + 20 * 3600))) << "a clock no time zone has";
  // The seed is kept in a variable because localNow moves on with the clock, and a repeat has to
  // send the identical value.
  const uint32_t seed = localNow();
  Reply first = vip(seed);
  ASSERT_TRUE(Ok(first)) << first.Body.dump();
  EXPECT_EQ(vip(seed).Body["Payload"], first.Body["Payload"]) << "a repeat gets the first reply";
  EXPECT_FALSE(Ok(vip(seed + 60))) << "a second reward the same day";
  // A day and a minute later the next reward is due, with the subscription still running.
  SetServerTime(ServerNow() + 86400 + 60);
  Relogin();
  EXPECT_TRUE(Ok(vip(localNow())));
  // Together with the day already added, the clock is now about 41 days on, past the 30-day end.
  SetServerTime(ServerNow() + 40 * 86400);
  Relogin();
  EXPECT_FALSE(Ok(vip(localNow()))) << "the subscription has ended";
}

TEST_F(MetaFunctionsTest, SubscriberGoalsNeedTheServersSubscribersAndPayOnce) {
  const auto claim = [&](const char* goal, uint32_t seed) {
    return Versioned("GetSubReward", Json{{"RewardId", goal}, {"Seed", seed}});
  };
  // The seed follows from the player and the goal, so the test can work out the one value the
  // server accepts for sub-100.
  const uint32_t seed100 = Server::TimedRewards::SubRewardSeed(player, "sub-100");
  SetBalance("SU", 99);
  EXPECT_FALSE(Ok(claim("sub-100", seed100))) << "below the goal";
  // 600 reaches the goals of 100 and 500 but not the one of 2000.
  SetBalance("SU", 600);
  EXPECT_FALSE(Ok(claim("sub-100", seed100 + 1))) << "a seed of the device's choosing";
  // The seed is the right one for this goal, which leaves the subscriber count as the reason for
  // refusal.
  EXPECT_FALSE(Ok(claim("sub-2000", Server::TimedRewards::SubRewardSeed(player, "sub-2000")))) << "not reached";
  EXPECT_FALSE(Ok(claim("no-such-goal", 1)));
  Reply first = claim("sub-100", seed100);
  ASSERT_TRUE(Ok(first)) << first.Body.dump();
  EXPECT_EQ(claim("sub-100", seed100).Body["Payload"], first.Body["Payload"]);
  // This goal succeeds with a seed of 1 and grants no items, yet it is still recorded as given
  // below.
  Reply house = claim("sub-500", 1);
  ASSERT_TRUE(Ok(house)) << house.Body.dump();
  EXPECT_TRUE(house.Body["Payload"]["ItemGrantResults"].empty());
  Reply data = Client("GetUserReadOnlyData", Json{{"Keys", {"SubReward"}}}, ticket);
  // The stored value is JSON kept as text, so it needs a parse of its own.
  const Json given = Json::parse(data.Body["data"]["Data"]["SubReward"]["Value"].get<std::string>());
  // The repeated claim adds no second entry, and the refused goals leave no trace.
  EXPECT_EQ(given["RewardsGiven"], (Json{"sub-100", "sub-500"}));
}

TEST_F(MetaFunctionsTest, AnEventIsJoinedWhileItRunsAndClaimedOnceAfterItEnds) {
  SetServerTime(Engine::UnixSecondsFromCivil(2026, 12, 25, 12));  // the festival runs
  Relogin();
  // A balance above zero makes the reset on joining visible.
  SetBalance("TR", 70);
  const auto join = [&](const char* id) { return Versioned("JoinEvent", Json{{"EventId", id}, {"EventCurrency", "FS"}}); };
  EXPECT_FALSE(Ok(join("spring_bash"))) << "not started";
  EXPECT_FALSE(Ok(join("winter_warmup"))) << "over";
  EXPECT_FALSE(Ok(join("main"))) << "not an event";
  ASSERT_TRUE(Ok(join("festival")));
  EXPECT_EQ(Balance("TR"), 0);
  // The balance is raised again because a second reset could not be seen at 0.
  SetBalance("TR", 40);
  EXPECT_TRUE(Ok(join("festival")));
  EXPECT_EQ(Balance("TR"), 40) << "a second join changes nothing";

  const uint32_t seed = Scripts::EventRules::ClaimSeed(player, 0, "festival");
  const auto claim = [&](const char* saveId, uint32_t s) {
    return Versioned("ClaimEventRewards", Json{{"EventId", "festival"}, {"SaveId", saveId}, {"Seed", s}});
  };
  // Seed and save id are already the valid ones, so only the running event can cause this refusal.
  EXPECT_FALSE(Ok(claim("festival", seed))) << "before the end";
  const Server::ServerSettings settings;
  // The event score is written straight to the board, since no client request can set it.
  ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
    Server::RequestContext ctx{player, db, settings, 0};
    return Server::LeaderboardScores::Set(ctx, "festival-TR", 600);
  }));
  SetServerTime(Engine::UnixSecondsFromCivil(2027, 1, 4));
  Relogin();
  EXPECT_FALSE(Ok(claim("festival", seed + 1))) << "a seed of the device's choosing";
  EXPECT_FALSE(Ok(claim("1;2026;festival", seed))) << "not an occurrence of a dated event";
  Reply first = claim("festival", seed);
  ASSERT_TRUE(Ok(first)) << first.Body.dump();
  // The reward may consist of items or currencies; the test only asks that the two are not both
  // empty.
  EXPECT_FALSE(first.Body["Payload"]["ItemGrantResults"].empty() && first.Body["Payload"]["Currencies"].empty());
  // The 40 left from before the claim is gone: claiming clears the event's currency just as
  // joining did.
  EXPECT_EQ(Balance("TR"), 0);
  EXPECT_EQ(claim("festival", seed).Body["Payload"], first.Body["Payload"]) << "a repeat gets the first reply";
}

TEST_F(MetaFunctionsTest, TwoWeeksOfAWeeklyEventAreJoinedAndClaimedApart) {
  // weekly_stream's row runs Monday 7 December 18:00 to Thursday 10 December 18:00.
  const double rowStart = Engine::UnixSecondsFromCivil(2026, 12, 7, 18);
  const auto join = [&] { return Versioned("JoinEvent", Json{{"EventId", "weekly_stream"}, {"EventCurrency", "FS"}}); };
  const auto claim = [&](const std::string& saveId) {
    // The seed is derived from the save id, so each week's claim carries its own.
    return Versioned("ClaimEventRewards", Json{{"EventId", "weekly_stream"}, {"SaveId", saveId},
                                               {"Seed", Scripts::EventRules::ClaimSeed(player, 0, saveId)}});
  };
  // Week 3 starts on 28 December 2026 and week 4 on 4 January 2027, so the two rounds also cross a
  // year's end.
  for (int week : {3, 4}) {
    SCOPED_TRACE(week);
    // An hour after the week's start the event is surely running.
    SetServerTime(rowStart + week * Scripts::EventRules::WeekSeconds + 3600);  // week 4 starts in 2027
    Relogin();
    ASSERT_TRUE(Ok(join()));
    const double start = rowStart + week * Scripts::EventRules::WeekSeconds;
    const std::string saveId = Scripts::EventRules::WeeklySaveId(week, start, "weekly_stream");
    EXPECT_FALSE(Ok(claim(saveId))) << "still running";
    // Each run lasts three days, so four days after its start it has been over for a day.
    SetServerTime(rowStart + week * Scripts::EventRules::WeekSeconds + 4 * 86400);
    Relogin();
    EXPECT_TRUE(Ok(claim(saveId)));
  }
  EXPECT_FALSE(Ok(claim("5;2027;weekly_stream"))) << "never joined";
}

TEST_F(MetaFunctionsTest, ADailyDealIsPricedByTheServersCountAndItsWindow) {
  ASSERT_TRUE(Ok(Call("TestGive", Json{{"ItemId", "vid_ava"}})));
  ASSERT_TRUE(Ok(Call("TestGive", Json{{"ItemId", "vid_finn"}})));  // unlocks at prestige 1
  SetBalance("SC", 100);
  // The end is fixed once because it marks the window: the purchases below must all name the same
  // one for their counts to add up.
  const double dealEnd = ServerNow() + 3600;
  // An end of 0 stands for the shared window end; other arguments default to a valid purchase.
  const auto buy = [&](const char* card, int bought, int rarity = 0, const char* currency = "SC", double end = 0) {
    return Versioned("PurchaseDailyDeal", Json{{"CardId", card}, {"NumPurchased", bought}, {"Currency", currency},
                                               {"Rarity", rarity}, {"DealEnd", end > 0 ? end : dealEnd}});
  };
  Reply first = buy("vid_ava", 0);
  ASSERT_TRUE(Ok(first)) << first.Body.dump();
  EXPECT_EQ(first.Body["Payload"]["ItemGrantResults"][0]["ItemId"], "vid_ava");
  EXPECT_EQ(Balance("SC"), 95);  // StartCost 5
  // The count is still 0 here, which marks this as a repeat of the first purchase and not as a
  // second one.
  EXPECT_EQ(buy("vid_ava", 0).Body["Payload"], first.Body["Payload"]) << "a repeat gets the first reply";
  EXPECT_EQ(Balance("SC"), 95);
  ASSERT_TRUE(Ok(buy("vid_ava", 1)));
  EXPECT_EQ(Balance("SC"), 85);  // + AddCost 5 for the second

  struct Case {
    const char* what;
    Reply reply;
  };
  // The purchases are sent while this array is being built. The loop below only judges the
  // replies, and the balance check then covers them all.
  const Case forged[] = {
      {"a count the server does not hold", buy("vid_ava", 5)},
      {"another rarity", buy("vid_ava", 2, 3)},
      {"another currency", buy("vid_ava", 2, 0, "HA")},
      {"a card not owned", buy("vid_ben", 0)},
      {"a card of a later prestige", buy("vid_finn", 0, 1)},
      {"gear is no deal", buy("gear_hair_short", 0)},
  };
  for (const Case& c : forged) EXPECT_FALSE(Ok(c.reply)) << c.what;
  EXPECT_EQ(Balance("SC"), 85);

  std::vector<std::thread> threads;
  // All threads claim two earlier purchases, so they ask for the same third one. It costs 5 + 2 *
  // 5 = 15, taking 85 to 70 once.
  for (int i = 0; i < 20; ++i) threads.emplace_back([&] { buy("vid_ava", 2); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Balance("SC"), 70);  // one third purchase at 15

  SetServerTime(dealEnd + 60);  // the window has ended: counts start again
  Relogin();
  EXPECT_FALSE(Ok(buy("vid_ava", 0, 0, "SC", ServerNow() - 1))) << "a deal that already ended";
  // A count of 0 is right again in the new window and the price is back to 5, so 70 becomes 65.
  ASSERT_TRUE(Ok(buy("vid_ava", 0, 0, "SC", ServerNow() + 86400 * 30)));
  EXPECT_EQ(Balance("SC"), 65);
}

TEST_F(MetaFunctionsTest, SubscribersDepositedByTheServerSetTheSubscriberBoard) {
  ASSERT_TRUE(Ok(Call("TestGive", Json{{"Currency", "SU"}, {"Amount", 120}})));
  ASSERT_TRUE(Ok(Call("TestGive", Json{{"Currency", "SU"}, {"Amount", 30}})));
  Reply board = Client("GetLeaderboardAroundPlayer", Json{{"StatisticName", "main-SU"}}, ticket);
  ASSERT_EQ(board.Status, 200) << board.Body.dump();
  ASSERT_EQ(board.Body["data"]["Leaderboard"].size(), 1u);
  // The board holds the sum of both deposits, 120 + 30, not the latest one.
  EXPECT_EQ(board.Body["data"]["Leaderboard"][0]["StatValue"], 150);
}

// Of six rows only the first is kept. The others fail in turn on a repeated name, an empty name, a
// reward of 0, a reward of 1e9 and a missing link, each with its own log line.
TEST(SocialLinksTest, RowsWithoutANameALinkOrASensibleRewardAreLeftOut) {
  TestSupport::LogCapture log;
  auto table = Server::SocialLinks::Read(R"([
    {"Name": "A", "Link": "https://a", "RewardAmount": 5},
    {"Name": "A", "Link": "https://b", "RewardAmount": 5},
    {"Name": "", "Link": "https://c", "RewardAmount": 5},
    {"Name": "D", "Link": "https://d", "RewardAmount": 0},
    {"Name": "E", "Link": "https://e", "RewardAmount": 1e9},
    {"Name": "F", "RewardAmount": 5}
  ])");
  ASSERT_EQ(table.All().size(), 1u);
  // For a repeated name the first row wins.
  EXPECT_EQ(table.Find("A")->Link, "https://a");
  EXPECT_EQ(log.Count("Left out a social link"), 5u);
  // A document that is not an array gives an empty table.
  EXPECT_TRUE(Server::SocialLinks::Read("{}").All().empty());
}

}  // namespace
}  // namespace ServerTests
