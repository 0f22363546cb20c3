// "MilestoneReached" and "ClaimTimeBoxReward" from the server's own state.
#include "tests/server/items_fixture.h"

namespace {

using ServerTests::Json;

class GamesFunctionsTest : public ServerTests::ItemsServerFixture {
 protected:
  void SetUp() override {
    StartItemsServer();
    std::tie(player, ticket) = LoginDevice("device-games");
  }
  Json World(Json args) {
    args["WorldId"] = "main";
    args["NonConfigWorldId"] = "main";
    return args;
  }
  bool Owns(const std::string& item) {
    const Json inventory = Fetch(ticket)["Inventory"];
    for (const auto& i : inventory)
      if (i["ItemId"] == item) return true;
    return false;
  }
  std::string player, ticket;
};

TEST_F(GamesFunctionsTest, RoomCardIsGrantedOnceAndARepeatGetsTheFirstReply) {
  auto first = Call("ClaimTimeBoxReward", ticket, World({{"RewardId", "biz_kitchen"}, {"Seed", 7}}));
  ASSERT_TRUE(first.Body["Success"]) << first.Body.dump();
  ASSERT_EQ(first.Body["Payload"]["ItemGrantResults"].size(), 1u);
  EXPECT_EQ(first.Body["Payload"]["ItemGrantResults"][0]["ItemId"], "biz_kitchen");
  EXPECT_TRUE(Owns("biz_kitchen"));
  // A lost reply sent again: the same reply, no second card.
  auto again = Call("ClaimTimeBoxReward", ticket, World({{"RewardId", "biz_kitchen"}, {"Seed", 9}}));
  ASSERT_TRUE(again.Body["Success"]);
  EXPECT_EQ(again.Body["Payload"], first.Body["Payload"]);
  const Json inventory = Fetch(ticket)["Inventory"];
  int stacks = 0;
  for (const auto& i : inventory) stacks += i["ItemId"] == "biz_kitchen";
  EXPECT_EQ(stacks, 1);
}

TEST_F(GamesFunctionsTest, RoomCardRefusals) {
  ASSERT_TRUE(Call("TestGive", ticket, Json{{"ItemId", "biz_studio"}, {"Count", 1}}).Body["Success"]);
  struct Case {
    const char* Name;
    Json Args;
  } cases[] = {
      {"a vidling, not a game card", World({{"RewardId", "vid_ava"}, {"Seed", 1}})},
      {"a card of no room", World({{"RewardId", "biz_camera"}, {"Seed", 1}})},
      {"already owned", World({{"RewardId", "biz_studio"}, {"Seed", 1}})},
      {"unknown", World({{"RewardId", "nope"}, {"Seed", 1}})},
      {"no world", Json{{"RewardId", "biz_kitchen"}, {"Seed", 1}}},
      {"no reward", World({{"Seed", 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto reply = Call("ClaimTimeBoxReward", ticket, c.Args);
    EXPECT_FALSE(reply.Body["Success"]);
    EXPECT_TRUE(reply.Body["ShouldClientReload"]);
  }
  EXPECT_FALSE(Owns("biz_kitchen"));
}

TEST_F(GamesFunctionsTest, MilestoneRewardOncePerSeedAndNeverMoreThanTheRunHasMilestones) {
  auto wrong = Call("MilestoneReached", ticket, World({{"RewardId", "biz_kitchen"}, {"Seed", 1}}));
  EXPECT_FALSE(wrong.Body["Success"]);
  auto first = Call("MilestoneReached", ticket, World({{"RewardId", "MilestoneReward"}, {"Seed", 11}}));
  ASSERT_TRUE(first.Body["Success"]) << first.Body.dump();
  auto repeat = Call("MilestoneReached", ticket, World({{"RewardId", "MilestoneReward"}, {"Seed", 11}}));
  ASSERT_TRUE(repeat.Body["Success"]);
  EXPECT_EQ(repeat.Body["Payload"], first.Body["Payload"]);
  // Ten rooms with eight milestones each: 80 claims in the run, then refusals.
  int granted = 1;
  for (int seed = 100; seed < 200; ++seed) {
    auto reply = Call("MilestoneReached", ticket, World({{"RewardId", "MilestoneReward"}, {"Seed", seed}}));
    if (!reply.Body["Success"]) break;
    ++granted;
  }
  EXPECT_EQ(granted, 80);
}

}  // namespace
