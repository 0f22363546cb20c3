// The server keeps each world's run: prestige count and collected missions.
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "backend/config/config_folder.h"
#include "backend/config/config_loader.h"
#include "backend/rules/run_rules.h"
#include "server/run/views_bound.h"
#include "tests/server/server_fixture.h"

namespace {

using ServerTests::Json;

// Each test starts a server on a tiny configuration written here, so that every goal, cost and
// reward in the assertions can be worked out by hand. A run goes one way: missions are collected
// until the prestige cost is met, then a prestige with the right seed grants subscribers, raises
// the count and empties the collected list. Collect and Prestige go through Call, which adds the
// current ticket and world; a test that logs in again must replace the ticket first.
class RunModuleTest : public ServerTests::ServerFixture {
 protected:
  void SetUp() override {
    const auto config = dir.Path() / "config";
    std::filesystem::create_directories(config / "tables");
    std::filesystem::create_directories(dir.Path() / "catalog");
    std::ofstream(config / "title_data.json") << R"({"ConfigVersion": "1"})";
    // The order matters: the views test picks the festival world by its index, 1.
    std::ofstream(config / "tables" / "Worlds.json")
        << R"([{"Id": "main", "ConfigId": "main"}, {"Id": "festival", "ConfigId": "festival"}])";
    // PrestigeCost is the number of missions a run must have collected. Subscribers are
    // log10(views) x SubModifier + MinSubs, truncated. Main has no row beyond prestige 1, so
    // higher counts fall back on that last row.
    std::ofstream(config / "tables" / "WorldPrestige.json") << R"([
      {"WorldId": "main", "Prestige": 0, "PrestigeCost": 2, "PrestigeReward": "R1", "MinSubs": 10, "SubModifier": 2.5},
      {"WorldId": "main", "Prestige": 1, "PrestigeCost": 1, "PrestigeReward": "R2", "MinSubs": 20, "SubModifier": 2.5},
      {"WorldId": "festival", "Prestige": 0, "PrestigeCost": 1, "PrestigeReward": "F1", "MinSubs": 1, "SubModifier": 1}])";
    // Main's first run has three ordinary goals for a cost of two, which leaves m0c uncollected
    // for the check after the prestige. m0x belongs to bucket B and is open only to players placed
    // there.
    std::ofstream(config / "tables" / "Missions.json") << R"([
      {"Id": "m0a", "World": "main", "Prestige": 0, "MissionType": "PurchaseGeneratorLevel", "AmountRequired": 10, "RewardId": "P"},
      {"Id": "m0b", "World": "main", "Prestige": 0, "MissionType": "EarnSoftCurrency", "AmountRequired": 30, "RewardId": "P"},
      {"Id": "m0c", "World": "main", "Prestige": 0, "MissionType": "CollectItem", "AmountRequired": 1, "RewardId": "P"},
      {"Id": "m1a", "World": "main", "Prestige": 1, "MissionType": "CollectItem", "AmountRequired": 1, "RewardId": "P"},
      {"Id": "f0a", "World": "festival", "Prestige": 0, "MissionType": "CollectItem", "AmountRequired": 1, "RewardId": "P"},
      {"Id": "m0x", "World": "main", "Prestige": 0, "MissionType": "CollectItem", "AmountRequired": 1, "RewardId": "P", "Bucket": "B"}])";
    // One room per world, so a run's views have a bound to be held to.
    std::ofstream(config / "tables" / "GeneratorSlots.json") << R"([
      {"World": "main", "Id": "gen_a", "InitialCost": 1, "Coefficient": 1.1, "ProductionTime": 1, "RevenueBase": 1, "Mult": 1, "Add": 0},
      {"World": "festival", "Id": "gen_a", "InitialCost": 1, "Coefficient": 1.1, "ProductionTime": 1, "RevenueBase": 1, "Mult": 1, "Add": 0}])";
    std::ofstream(config / "tables" / "Prestiges.json") << R"([
      {"World": "main", "Prestige": "0", "Id": "gen_a", "AutomatingManager": "", "AutomatingLevel": "1", "AutomationCost": "1", "10": "2"},
      {"World": "festival", "Prestige": "0", "Id": "gen_a", "AutomatingManager": "", "AutomatingLevel": "1", "AutomationCost": "1", "10": "2"}])";
    // The bucket is empty by default and becomes B for version 9.9, so asking for the settings of
    // that version is how a test puts the player in it.
    std::ofstream(config / "tables" / "GameSettings.json")
        << R"({"BucketName": "", "ByVersion": {"9.9": {"BucketName": "B"}}})";
    auto settings = Settings();
    settings.ConfigFolder = config.string();
    ASSERT_TRUE(server.Start(settings, {}));
    std::tie(player, ticket) = LoginDevice("device-run");
  }

  // An empty world leaves WorldId out of the request altogether, which is not the same as naming
  // an unknown one. Refusals are expected with status 200 too: the outcome is in the body's
  // Success.
  Json Call(const std::string& function, Json args, const std::string& world = "main") {
    args["SessionTicket"] = ticket;
    if (!world.empty()) args["WorldId"] = world;
    auto reply = Function(function, args);
    EXPECT_EQ(reply.Status, 200);
    return reply.Body;
  }
  Json Collect(const std::string& mission, double progress, const std::string& world = "main") {
    return Call("CompleteAndCollectMission", Json{{"MissionId", mission}, {"MissionProgress", progress}}, world);
  }
  Json Prestige(uint32_t seed, double views, const std::string& world = "main") {
    return Call("Prestige", Json{{"Seed", seed}, {"TotalViews", views}}, world);
  }
  // The seed follows from the prestige count and the player id by the shared rule, so a test can
  // state the right seed for a count or a wrong one on purpose.
  uint32_t Seed(int count) const { return Scripts::RunRules::PrestigeSeed(count, player); }
  Json Balances() {
    Json args{{"SessionTicket", ticket}};
    return Function("FetchInventory", args).Body["Payload"]["Currencies"];
  }

  std::string player, ticket;
};

TEST_F(RunModuleTest, MissionsCollectedUntilThePrestigeCostThenThePrestigeStartsANewRun) {
  Json first = Collect("m0a", 10);
  ASSERT_TRUE(first["Success"]) << first.dump();
  EXPECT_EQ(first["Payload"]["CollectedMissions"], 1);
  EXPECT_FALSE(first["Payload"]["Replayed"]);

  Json shortRun = Prestige(Seed(0), 1e6);
  EXPECT_FALSE(shortRun["Success"]) << "one mission of two";
  EXPECT_EQ(shortRun["ErrorString"], "Not enough missions collected to prestige (1 of 2)");
  EXPECT_TRUE(shortRun["ShouldClientReload"]) << "a refused prestige reloads the game";

  // 31 of 30 is accepted: AmountRequired is a minimum, not an exact match.
  ASSERT_TRUE(Collect("m0b", 31)["Success"]);
  Json done = Prestige(Seed(0), 1e6);
  ASSERT_TRUE(done["Success"]) << done.dump();
  // log10(1e6) is 6, and 6 x 2.5 + 10 is 25.
  EXPECT_EQ(done["Payload"]["Subscribers"], 25) << "log10(1e6) x 2.5 + 10";
  EXPECT_EQ(done["Payload"]["PrestigeCount"], 1);
  EXPECT_EQ(Balances().value("SU", 0), 25);

  // The new run: the count moved on, the collected list is empty, and the
  // missions of the new prestige are the ones that count.
  EXPECT_FALSE(Collect("m0c", 1)["Success"]) << "a mission of the prestige before";
  Json next = Collect("m1a", 1);
  ASSERT_TRUE(next["Success"]) << next.dump();
  // The count is 1 and not 3, because the two missions of the finished run are no longer in the
  // list.
  EXPECT_EQ(next["Payload"]["CollectedMissions"], 1);
  EXPECT_EQ(next["Payload"]["PrestigeCount"], 1);
  Json second = Prestige(Seed(1), 999);
  ASSERT_TRUE(second["Success"]) << second.dump();
  // log10(999) is just under 3, so the sum is about 27.499 and the fraction is dropped. With the
  // 25 from the first run the balance becomes 52.
  EXPECT_EQ(second["Payload"]["Subscribers"], 27) << "log10(999) x 2.5 + 20, truncated";
  EXPECT_EQ(Balances().value("SU", 0), 52);
}

TEST_F(RunModuleTest, ARepeatAnswersTheStoredReplyAndGrantsNothingMore) {
  ASSERT_TRUE(Collect("m0a", 10)["Success"]);
  Json again = Collect("m0a", 10);
  ASSERT_TRUE(again["Success"]) << again.dump();
  EXPECT_TRUE(again["Payload"]["Replayed"]);
  EXPECT_EQ(again["Payload"]["CollectedMissions"], 1) << "counted once";

  ASSERT_TRUE(Collect("m0b", 30)["Success"]);
  ASSERT_TRUE(Prestige(Seed(0), 1e6)["Success"]);
  // The server's count is already 1, so the seed for 0 no longer fits the current run. The request
  // must be recognised as a repeat instead of being refused for its seed.
  Json twice = Prestige(Seed(0), 1e6);
  ASSERT_TRUE(twice["Success"]) << "two prestiges for one count: the stored reply";
  EXPECT_TRUE(twice["Payload"]["Replayed"]);
  EXPECT_EQ(twice["Payload"]["PrestigeCount"], 1);
  EXPECT_EQ(Balances().value("SU", 0), 25) << "subscribers granted once";
  // The run before is over: its goals are no longer the world's, but a lost
  // reply of that run (sent again stating its count) is still answered.
  EXPECT_FALSE(Call("CompleteAndCollectMission", Json{{"MissionId", "m0a"}, {"MissionProgress", 10}, {"Prestige", 1}})
                   ["Success"]);
  // Stating the old count, 0, finds the stored reply. The same request stating the current count,
  // 1, was refused just above, because m0a is not a goal of that run.
  Json stale = Call("CompleteAndCollectMission", Json{{"MissionId", "m0a"}, {"MissionProgress", 10}, {"Prestige", 0}});
  ASSERT_TRUE(stale["Success"]) << stale.dump();
  EXPECT_TRUE(stale["Payload"]["Replayed"]);
  EXPECT_EQ(Balances().value("SU", 0), 25);
}

TEST_F(RunModuleTest, BadMissionCollectionsAreRefusedAndGrantNothing) {
  // The world is part of each case so that one table can cover a wrong, an unknown and a missing
  // world.
  struct Case {
    const char* what;
    std::string mission;
    double progress;
    std::string world;
    std::string error;
  };
  // Progress is compared with its fraction, so 9.5 does not round up to 10. JSON has no NaN, and
  // the library writes it as null, so that case also stands for progress that is not a number.
  const Case cases[] = {
      {"unknown mission", "nope", 10, "main", "Unknown mission nope"},
      {"another world's mission", "f0a", 1, "main", "Mission f0a is not part of this world's current prestige"},
      {"another prestige's mission", "m1a", 1, "main", "Mission m1a is not part of this world's current prestige"},
      {"unfinished", "m0a", 9.5, "main", "Mission m0a is not finished (9.5 of 10)"},
      {"negative progress", "m0b", -1, "main", "Mission progress is not a valid number"},
      {"NaN progress", "m0a", std::nan(""), "main", "Mission progress is not a valid number"},
      {"unknown world", "m0a", 10, "moon", "Unknown world moon"},
      {"no world", "m0a", 10, "", "Missing WorldId"},
      {"no mission id", "", 10, "main", "Missing MissionId"},
  };
  for (const Case& c : cases) {
    Json reply = Collect(c.mission, c.progress, c.world);
    EXPECT_FALSE(reply["Success"]) << c.what;
    EXPECT_EQ(reply["ErrorString"], c.error) << c.what;
  }
  // Nothing was recorded: a real collection is still the first.
  EXPECT_EQ(Collect("m0a", 10)["Payload"]["CollectedMissions"], 1);
}

TEST_F(RunModuleTest, BadPrestigesAreRefusedAndChangeNothing) {
  // Both missions are collected first, so the cost of two is met and each refusal below comes from
  // the arguments.
  ASSERT_TRUE(Collect("m0a", 10)["Success"]);
  ASSERT_TRUE(Collect("m0b", 30)["Success"]);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Like NaN, infinity becomes null when the library writes it. The largest finite numbers are
  // another matter: 1e308 is accepted in the tests of the bound.
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    Json args;
    std::string error;
  };
  const std::string badViews = "TotalViews must be a finite number of at least 0";
  // Each case breaks one thing. Those with bad views carry the right seed, and those with a wrong
  // seed carry valid views, so the expected error cannot come from the other check.
  const Case cases[] = {
      {"NaN views", Json{{"Seed", Seed(0)}, {"TotalViews", nan}}, badViews},
      {"negative views", Json{{"Seed", Seed(0)}, {"TotalViews", -1}}, badViews},
      {"infinite views", Json{{"Seed", Seed(0)}, {"TotalViews", inf}}, badViews},
      {"another seed", Json{{"Seed", Seed(0) + 1}, {"TotalViews", 10}}, "The prestige seed does not match the server's"},
      {"the next count's seed", Json{{"Seed", Seed(1)}, {"TotalViews", 10}},
       "The prestige seed does not match the server's"},
      // The stated prestige is the client's: the server uses its own count.
      {"a lying prestige", Json{{"Seed", Seed(3)}, {"TotalViews", 10}, {"Prestige", 3}},
       "The prestige seed does not match the server's"},
  };
  for (const Case& c : cases) {
    Json reply = Call("Prestige", c.args);
    EXPECT_FALSE(reply["Success"]) << c.what;
    EXPECT_EQ(reply["ErrorString"], c.error) << c.what;
    EXPECT_TRUE(reply["ShouldClientReload"]) << c.what;
  }
  EXPECT_EQ(Balances().value("SU", 0), 0);
  // One request has no total and the other has it as text. The text "12" is not converted to a
  // number.
  for (const Json& args : {Json{{"Seed", Seed(0)}}, Json{{"Seed", Seed(0)}, {"TotalViews", "12"}}}) {
    Json reply = Call("Prestige", args);
    EXPECT_FALSE(reply["Success"]) << args.dump();
    EXPECT_EQ(reply["ErrorString"], badViews) << "a missing total is not 0 views";
  }
  EXPECT_EQ(Balances().value("SU", 0), 0);
  // This succeeds only if the refusals above left the run and its two missions intact. log10(1) is
  // 0, so the reward is 0 x 2.5 + 10 = 10. The stated prestige of 7 and the editor flag do not
  // change it.
  Json editor = Call("Prestige", Json{{"Seed", Seed(0)}, {"TotalViews", 0}, {"IsEditor", true}, {"Prestige", 7}});
  ASSERT_TRUE(editor["Success"]) << editor.dump();
  EXPECT_EQ(editor["Payload"]["Subscribers"], 10) << "0 views count as 1: the row's minimum";
  EXPECT_EQ(editor["Payload"]["PrestigeCount"], 1) << "the server's own count, whatever the client stated";
}

TEST_F(RunModuleTest, CountsPastTheLastRowCollectItsGoalsAgainInEachRun) {
  ASSERT_TRUE(Collect("m0a", 10)["Success"]);
  ASSERT_TRUE(Collect("m0b", 30)["Success"]);
  ASSERT_TRUE(Prestige(Seed(0), 10)["Success"]);
  // Count 1 has a row of its own; counts 2 and 3 are past the last row and use it again. Each run
  // therefore has the same goal, m1a, and the same cost of one mission.
  for (int count = 1; count <= 3; ++count) {
    Json collected = Collect("m1a", 1);
    ASSERT_TRUE(collected["Success"]) << "count " << count << ": " << collected.dump();
    // The stored reply for m1a must belong to one count only. If it were found by mission alone,
    // the second run would get a replay and never meet its cost.
    EXPECT_FALSE(collected["Payload"]["Replayed"]) << "a new run's collection, not the last run's reply";
    ASSERT_TRUE(Prestige(Seed(count), 10)["Success"]) << "count " << count;
  }
}

// Views are the device's: a prestige counts them up to what the run can have
// earned by the server's clock at the configuration's best rate.
TEST_F(RunModuleTest, ViewsCountUpToWhatTheRunCanHaveEarned) {
  // The test loads the same folder the server runs on, so that it can work out the bound with the
  // same rules and rates.
  Scripts::Configs::ConfigFolder folder;
  ASSERT_TRUE(Scripts::Configs::ReadConfigFolder((dir.Path() / "config").string(), folder));
  Scripts::Configs::ConfigTables tables;
  Scripts::Configs::ConfigLoadInput input;
  // The input only points at the folder's tables, so the folder must outlive the load.
  input.AllConfigs = &folder.Tables;
  input.GateApplies = false;
  Scripts::Configs::LoadConfigTables(tables, input);
  const auto& festival = tables.Worlds.at(1);
  // The most subscribers a festival run of the given length can yield: its longest payable time
  // gives the most views, and the festival row, with modifier 1 and minimum 1, turns them into
  // subscribers.
  auto subsFor = [&](double elapsedSeconds) {
    const double views =
        Server::ViewsBound::MostViews(tables, festival, 0, Server::ViewsBound::PayableSeconds(elapsedSeconds));
    return *Scripts::RunRules::SubscribersForViews(views, 1, 1);
  };
  // Checked first because the upper limit below would prove nothing if a minute's bound already
  // reached the unbounded reward of 309.
  ASSERT_LT(subsFor(60), 309) << "the bound is far below 1e308 views";

  ASSERT_TRUE(Collect("f0a", 1, "festival")["Success"]);
  Json reply = Prestige(Seed(0), 1e308, "festival");
  ASSERT_TRUE(reply["Success"]) << reply.dump();
  // The test cannot know how long the run lasted on the server, so it accepts a range, from a run
  // of no time to one of sixty seconds.
  const int subs = reply["Payload"]["Subscribers"];
  EXPECT_GE(subs, subsFor(0));
  EXPECT_LE(subs, subsFor(60)) << "1e308 views counted as the run's bound, not log10(1e308) x 1 + 1 = 309";
  // The festival prestige must leave main at 0, and m0a, a goal of main's first run, must still be
  // open.
  EXPECT_EQ(Call("CompleteAndCollectMission", Json{{"MissionId", "m0a"}, {"MissionProgress", 10}})["Payload"]
                ["PrestigeCount"],
            0)
      << "each world keeps its own count";
}

TEST_F(RunModuleTest, TheBoundGrowsWithTheRunsServerTimeAndHoldsEveryRealRun) {
  // A long run may earn more: a run of 400 days counts more of the same
  // claimed views than a fresh one.
  ASSERT_TRUE(Collect("m0a", 10)["Success"]);
  ASSERT_TRUE(Collect("m0b", 30)["Success"]);
  const Json fresh = Prestige(Seed(0), 1e308);
  ASSERT_TRUE(fresh["Success"]) << fresh.dump();
  // 400 days are 34,560,000,000 milliseconds, more than 32 bits hold, so the product starts from
  // an int64_t. The offset is set, not added to.
  clockOffsetMs->store(int64_t{400} * 24 * 3600 * 1000);
  std::tie(player, ticket) = LoginDevice("device-run");  // the session has run out
  ASSERT_TRUE(Collect("m1a", 1)["Success"]);
  const Json later = Prestige(Seed(1), 1e308);
  ASSERT_TRUE(later["Success"]) << later.dump();
  // The rows have different minimums, 20 and 10. Taking them off leaves the part that comes from
  // views, which both rows multiply by 2.5.
  EXPECT_GT(later["Payload"]["Subscribers"].get<int>() - 20, fresh["Payload"]["Subscribers"].get<int>() - 10)
      << "the second run lasted 400 days";
  // Even 400 days stay below the claim: 1e308 views counted in full would give 308 x 2.5 + 20 =
  // 790.
  EXPECT_LT(later["Payload"]["Subscribers"].get<int>(), 20 + 308 * 2.5);
}

// Goals of a test bucket count only for players the server put in it.
TEST_F(RunModuleTest, AnotherBucketsGoalIsRefusedWhateverTheRequestStates) {
  Json stated = Call("CompleteAndCollectMission", Json{{"MissionId", "m0x"}, {"MissionProgress", 1}, {"Bucket", "B"}});
  EXPECT_FALSE(stated["Success"]) << "a player in no bucket, stating bucket B";
  EXPECT_EQ(stated["ErrorString"], "Mission m0x belongs to another test bucket");
  ASSERT_TRUE(Collect("m0a", 10)["Success"]);
  // Only m0a counts here, one mission of the two needed. Had m0x been recorded despite its
  // refusal, this prestige would go through.
  Json prestige = Prestige(Seed(0), 10);
  EXPECT_FALSE(prestige["Success"]) << "the refused goal does not count toward the prestige";

  // Served the settings of bucket B, the player is in it.
  Json settings = Call("getEntityVersionedGameSettings", Json{{"Version", "9.9"}, {"Platform", "Android"}}, "");
  ASSERT_TRUE(settings["Success"]) << settings.dump();
  ASSERT_EQ(settings["Payload"]["GameSettings"]["BucketName"], "B");
  Json inBucket = Collect("m0x", 1);
  ASSERT_TRUE(inBucket["Success"]) << inBucket.dump();
  // The refused attempt left no trace: m0a and this collection of m0x make two.
  EXPECT_EQ(inBucket["Payload"]["CollectedMissions"], 2);
}

TEST_F(RunModuleTest, TwentyConcurrentCopiesOfACollectionAndAPrestigeGrantOnce) {
  auto race = [&](const std::string& function, const Json& args) {
    // The vector has its full size before any thread starts, so each thread writes its own element
    // without a lock and no element moves.
    std::vector<Json> replies(20);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < replies.size(); ++i)
      threads.emplace_back([&, i] {
        // Each thread fills in its own copy of the arguments, since the shared ones must not be
        // written from several threads.
        Json a = args;
        a["SessionTicket"] = ticket;
        a["WorldId"] = "main";
        replies[i] = Function(function, a).Body;
      });
    // The replies may be read only once all threads have ended.
    for (auto& t : threads) t.join();
    return replies;
  };
  for (const Json& reply : race("CompleteAndCollectMission", Json{{"MissionId", "m0a"}, {"MissionProgress", 10}})) {
    ASSERT_TRUE(reply["Success"]) << reply.dump();
    // Each copy reports one collected mission, the winner as well as the repeats; a second
    // recording would show as 2.
    EXPECT_EQ(reply["Payload"]["CollectedMissions"], 1);
  }
  ASSERT_TRUE(Collect("m0b", 30)["Success"]);
  // The winner moves the count to 1, and the other nineteen still carry the seed for 0. They must
  // get the winner's stored reply, not a seed refusal, so the count in each reply is 1.
  for (const Json& reply : race("Prestige", Json{{"Seed", Seed(0)}, {"TotalViews", 1e6}})) {
    ASSERT_TRUE(reply["Success"]) << reply.dump();
    EXPECT_EQ(reply["Payload"]["PrestigeCount"], 1);
  }
  EXPECT_EQ(Balances().value("SU", 0), 25) << "one prestige's subscribers";
}

}  // namespace
