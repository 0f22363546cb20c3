// A room's pay reaches the ledger before anybody hears of it, so a listener
// that fails (a screen fault) can never cost the player the pay.
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/core/production_fixture.h"

namespace {

using Scripts::GeneratorSlot;

class GeneratorsPayOrderTest : public ProductionTest::ProductionWorld {};

TEST_F(GeneratorsPayOrderTest, ListenersSeeThePayDepositedAndAThrowingOneLosesNothing) {
  auto& g = Load({{"a", 1.0f, 10}, {"b", 1.0f, 5}});
  g.ActiveGenerators[0].SaveData->Automated = true;
  g.ActiveGenerators[1].SaveData->Level = 1;
  g.ActiveGenerators[1].SaveData->Automated = true;
  std::vector<double> seen;
  g.GeneratorEarnedMoney += [&](std::pair<GeneratorSlot*, double> paid) {
    seen.push_back(Views());
    throw std::runtime_error("a broken room display " + paid.first->Id());
  };
  TestSupport::LogCapture log;
  g.UpdateGenerators(1.0f);
  ASSERT_EQ(seen.size(), 2u) << "each room's firing is guarded on its own";
  EXPECT_DOUBLE_EQ(seen[0], 10) << "the first room's pay was in the ledger when its event fired";
  EXPECT_DOUBLE_EQ(seen[1], 15);
  EXPECT_DOUBLE_EQ(Views(), 15);
  EXPECT_TRUE(log.Contains("a broken room display"));
}

}  // namespace
