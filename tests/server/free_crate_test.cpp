// The free crate: its currency buys only the world's crate at the server's
// prestige count, and a spent unit comes back one period later by the
// server clock, never more than one.
#include <algorithm>
#include <thread>

#include "tests/server/items_fixture.h"

namespace ServerTests {
namespace {

// 14400 s times 1000 is 14,400,000 ms, or four hours. It has to equal FreeCrateTime in the
// configuration being served, or the clock steps below land on the wrong side of the recharge.
constexpr int64_t kRechargeMs = 14400 * 1000;  // the sample worlds' FreeCrateTime

class FreeCrateTest : public ItemsServerFixture {
 protected:
  void SetUp() override { StartItemsServer(); }

  // A currency the fetch leaves out reads as 0, so a spent unit and a missing entry look the same
  // here.
  int64_t FreeCrates(const std::string& ticket) { return Fetch(ticket)["Currencies"].value("FC", int64_t{0}); }
  Reply Open(const std::string& ticket, const std::string& itemId, const std::string& world = "") {
    // Price and currency are the same in every call, so what the answer depends on is the item,
    // the world and the unit held. An empty world sends no WorldId at all.
    Json body{{"ItemId", itemId}, {"VirtualCurrency", "FC"}, {"Price", 1}, {"CatalogVersion", "main"}};
    if (!world.empty()) body["WorldId"] = world;
    return Client("PurchaseItem", body, ticket);
  }
};

TEST_F(FreeCrateTest, OnlyTheWorldsCrateAtTheServersPrestigeIsBought) {
  const auto [player, ticket] = LoginDevice("fresh");
  // The unit has to be there before the refusals, or a lack of funds could be what refuses them.
  ASSERT_EQ(FreeCrates(ticket), 1);
  struct Case {
    const char* name;
    const char* itemId;
    const char* world;
  };
  const Case refused[] = {
      {"the prestige-3 crate at prestige 0", "FreeCrateBig", ""},
      {"the festival's crate in main", "FestivalFreeCrate", "main"},
      {"main's crate in the festival", "FreeCrate", "festival"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    auto r = Open(ticket, c.itemId, c.world);
    EXPECT_EQ(r.Status, 400) << r.Body.dump();
    EXPECT_EQ(r.Body["error"], "NotTheFreeCrate") << r.Body.dump();
  }
  // A refusal must not spend the unit: the big crate below is bought with this same one.
  EXPECT_EQ(FreeCrates(ticket), 1);
  EXPECT_TRUE(Fetch(ticket)["Inventory"].empty());

  auto prestige = Call("TestSetPrestige", ticket, Json{{"WorldId", "main"}, {"Prestige", 3}});
  ASSERT_TRUE(prestige.Body.value("Success", false)) << prestige.Body.dump();
  EXPECT_EQ(Open(ticket, "FreeCrate").Body["error"], "NotTheFreeCrate") << "prestige 3 opens the big crate";
  auto big = Open(ticket, "FreeCrateBig");
  ASSERT_EQ(big.Status, 200) << big.Body.dump();
  EXPECT_EQ(big.Body["data"]["Items"][0]["ItemId"], "FreeCrateBig");
  EXPECT_EQ(FreeCrates(ticket), 0);
}

TEST_F(FreeCrateTest, ASpentUnitComesBackOnePeriodLaterAndNeverMoreThanOne) {
  const auto [player, ticket] = LoginDevice("daily");
  ASSERT_EQ(Open(ticket, "FestivalFreeCrate", "festival").Status, 200);
  EXPECT_EQ(Open(ticket, "FreeCrate").Body["error"], "InsufficientFunds") << "the worlds share one unit";
  EXPECT_EQ(Open(ticket, "FestivalFreeCrate", "festival").Body["error"], "InsufficientFunds") << "a replay";

  // Five seconds short of the period, at 14,395,000 ms, leaves room for the time the test itself
  // takes since the opening.
  clockOffsetMs->store(kRechargeMs - 5000);
  EXPECT_EQ(FreeCrates(ticket), 0);
  EXPECT_EQ(Open(ticket, "FreeCrate").Body["error"], "InsufficientFunds");

  clockOffsetMs->store(kRechargeMs);
  EXPECT_EQ(FreeCrates(ticket), 1);
  // This purchase spends the returned unit.
  ASSERT_EQ(Open(ticket, "FreeCrate").Status, 200);
  EXPECT_EQ(FreeCrates(ticket), 0);

  // Many periods later the unit is back once, and a purchase recharges without a fetch first.
  clockOffsetMs->store(10 * kRechargeMs);
  const auto [again, later] = LoginDevice("daily");  // the first session has expired by then
  // The new login must reach the same player, or the crate count at the end would start from
  // nothing.
  ASSERT_EQ(again, player);
  ASSERT_EQ(Open(later, "FreeCrate").Status, 200);
  EXPECT_EQ(Open(later, "FreeCrate").Body["error"], "InsufficientFunds");
  // One festival crate and two of main's: ten periods on, only one more unit was there to spend.
  EXPECT_EQ(Fetch(later)["Inventory"].size(), 3u);
}

TEST_F(FreeCrateTest, TwentyConcurrentOpeningsOpenOneCrate) {
  const auto [player, ticket] = LoginDevice("racer");
  ASSERT_EQ(FreeCrates(ticket), 1);
  constexpr int kCopies = 20;
  // Sized before the threads start and never resized, so each thread writes its own element
  // without a lock.
  std::vector<int> status(kCopies, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCopies; ++i) threads.emplace_back([&, i] { status[i] = Open(ticket, "FreeCrate").Status; });
  for (auto& t : threads) t.join();
  // Exactly one copy may succeed; the other nineteen may fail with any other status.
  EXPECT_EQ(std::count(status.begin(), status.end(), 200), 1);
  EXPECT_EQ(FreeCrates(ticket), 0);
  EXPECT_EQ(Fetch(ticket)["Inventory"].size(), 1u);
}

}  // namespace
}  // namespace ServerTests
