// Worlds::SlotToGeneratorId reads a list position of the active generators.
#include <gtest/gtest.h>

#include "core/core_services.h"
#include "core/worlds.h"
#include "tests/support/test_support.h"

namespace {

// Supplies a fixed list, so the lookup can be tested without a world or generators.
class TwoGenerators : public Scripts::CoreServices {
 public:
  std::vector<std::string> ActiveGeneratorIds() const override { return {"Vlog", "Stream"}; }
};

TEST(WorldsSlots, APositionGivesItsGeneratorAndOneOutsideTheListGivesNothing) {
  Scripts::CoreServices::Install(std::make_unique<TwoGenerators>());
  TestSupport::LogCapture log;
  EXPECT_EQ(Scripts::Worlds::SlotToGeneratorId(0), "Vlog");
  EXPECT_EQ(Scripts::Worlds::SlotToGeneratorId(1), "Stream");
  // With two entries, 2 is the first position past the end. It and -1 give an empty id and one log
  // line each, hence the count of 2 below.
  EXPECT_EQ(Scripts::Worlds::SlotToGeneratorId(2), "");
  EXPECT_EQ(Scripts::Worlds::SlotToGeneratorId(-1), "");
  EXPECT_EQ(log.Count("No active generator at position"), 2u);
  Scripts::CoreServices::Install(nullptr);
}

}  // namespace
