// The run's shared rules: subscribers for a prestige and the reward seeds.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "backend/rules/run_rules.h"
#include "toolkit/string_extensions.h"

namespace {

using Scripts::RunRules::MissionSeed;
using Scripts::RunRules::PrestigeSeed;
using Scripts::RunRules::SubscribersForViews;

TEST(RunRulesTest, SubscribersFollowTheFormula) {
  struct Case {
    double views;
    float modifier;
    int minSubs;
    int expected;
  };
  const Case cases[] = {
      {1e6, 2.5f, 10, 25},     // 6 x 2.5 + 10
      {999, 2.5f, 10, 17},     // 17.499..., truncated
      {1, 2.5f, 10, 10},       // log10(1) = 0
      {0, 2.5f, 10, 10},       // fewer than one view counts as one
      {0.5, 2.5f, 10, 10},
      {-1, 2.5f, 10, 10},
      {1e308, 1.0f, 1, 309},   // finite and large: still an int
      {1e6, 2.5f, -100, 0},    // never below zero
      {1e300, 1e10f, 0, std::numeric_limits<int32_t>::max()},  // clamped, never an overflowed cast
  };
  for (const Case& c : cases) {
    auto subs = SubscribersForViews(c.views, c.modifier, c.minSubs);
    ASSERT_TRUE(subs.has_value()) << c.views;
    EXPECT_EQ(*subs, c.expected) << c.views << " x " << c.modifier << " + " << c.minSubs;
  }
}

TEST(RunRulesTest, ATotalThatIsNotFiniteHasNoSubscriberCount) {
  for (double views : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(SubscribersForViews(views, 2.5f, 10).has_value()) << views;
  EXPECT_FALSE(SubscribersForViews(10, std::numeric_limits<float>::infinity(), 0).has_value());
}

TEST(RunRulesTest, SeedsAddWithThirtyTwoBitWrapAround) {
  using Scripts::Orrindale::StringExtensions::GetStableHashCode;
  const uint32_t mission = static_cast<uint32_t>(GetStableHashCode("main_p00_m00"));
  const uint32_t player = static_cast<uint32_t>(GetStableHashCode("5F3A9C2B1D0E4F67"));
  EXPECT_EQ(MissionSeed(0, "main_p00_m00", "5F3A9C2B1D0E4F67"), mission + player) << "prestige 0: the two hashes";
  EXPECT_EQ(MissionSeed(3, "main_p00_m00", "5F3A9C2B1D0E4F67"), mission + player + 3u);
  EXPECT_EQ(PrestigeSeed(0, "5F3A9C2B1D0E4F67"), player) << "the first prestige sends 0 + hash";
  EXPECT_EQ(PrestigeSeed(1, "5F3A9C2B1D0E4F67"), player + 1u) << "its replayed opening uses 1 + hash";
  // Past the int range the sum wraps instead of saturating.
  const int32_t big = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(PrestigeSeed(big, "5F3A9C2B1D0E4F67"), static_cast<uint32_t>(big) + player);
  EXPECT_EQ(PrestigeSeed(-1, ""), static_cast<uint32_t>(GetStableHashCode("")) - 1u);
}

}  // namespace
