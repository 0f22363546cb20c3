// Goal collections that succeed leave no refusal in the log, though their
// first, read-only attempt could not deposit the starting balances.
#include <filesystem>
#include <fstream>

#include "tests/server/server_fixture.h"

namespace {

using ServerTests::Json;

// Builds the smallest configuration in which a new player can complete one mission, then reads the
// warnings logged during that single call. SetUp writes the tables and the currency catalog before
// it starts the server on that folder, and logs a new device in to fill the ticket that the test
// sends.
class RunRefusalLogTest : public ServerTests::ServerFixture {
 protected:
  void SetUp() override {
    const auto config = dir.Path() / "config";
    std::filesystem::create_directories(config / "tables");
    std::filesystem::create_directories(dir.Path() / "catalog");
    // The non-zero deposit matters: with nothing to deposit, a new player's first attempt would
    // have no balances to write.
    std::ofstream(dir.Path() / "catalog" / "currencies.json") << R"([{"CurrencyCode": "HA", "InitialDeposit": 50}])";
    std::ofstream(config / "title_data.json") << R"({"ConfigVersion": "1"})";
    std::ofstream(config / "tables" / "Worlds.json") << R"([{"Id": "main", "ConfigId": "main"}])";
    std::ofstream(config / "tables" / "WorldPrestige.json") << R"([
      {"WorldId": "main", "Prestige": 0, "PrestigeCost": 1, "PrestigeReward": "R1", "MinSubs": 10, "SubModifier": 2.5}])";
    // AmountRequired is 1 and the test reports a MissionProgress of 1, so the goal is exactly met.
    std::ofstream(config / "tables" / "Missions.json") << R"([
      {"Id": "m0a", "World": "main", "Prestige": 0, "MissionType": "CollectItem", "AmountRequired": 1, "RewardId": "P"}])";
    auto settings = Settings();
    settings.ConfigFolder = config.string();
    ASSERT_TRUE(server.Start(settings, {}));
    std::tie(player, ticket) = LoginDevice("device-run-log");
  }
  std::string player, ticket;
};

TEST_F(RunRefusalLogTest, ASucceedingCollectionOfANewPlayerLogsNoRefusal) {
  // Created after SetUp, so warnings from the start and the login are not examined.
  TestSupport::LogCapture log;
  auto reply = Function("CompleteAndCollectMission",
                        Json{{"SessionTicket", ticket}, {"WorldId", "main"}, {"MissionId", "m0a"}, {"MissionProgress", 1}});
  ASSERT_TRUE(reply.Body.is_object() && reply.Body["Success"]) << reply.Body.dump();
  for (const auto& line : log.Warnings()) EXPECT_EQ(line.find("request refused"), std::string::npos) << line;
}

}  // namespace
