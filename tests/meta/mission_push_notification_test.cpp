// The estimate behind the goal notification.
#include <gtest/gtest.h>

#include "meta/mission_push_notification.h"

namespace {

using Scripts::MissionPushNotification;
using Generator = MissionPushNotification::Generator;
constexpr double Never = MissionPushNotification::Never;

// Generators with their plain revenue; the booster doubles it while it runs.
class FakeProduction : public MissionPushNotification::ProductionView {
 public:
  std::vector<Generator> Plain;
  // Zero lies before Clock (1000), so a test that leaves BoostEnd alone runs without a booster,
  // and both values of boosterOn give the same plain generators.
  double BoostEnd = 0;
  double Clock = 1000;
  double Simulated = 0;
  // Doubling happens on a copy, so repeated calls during one estimate keep starting from the plain
  // revenue. A booster that ends exactly at Clock counts as over.
  std::vector<Generator> Generators(bool boosterOn) const override {
    std::vector<Generator> out = Plain;
    if (boosterOn && BoostEnd > Clock)
      for (auto& g : out) g.SingleTickRevenue *= 2;
    return out;
  }
  double BoostEndTime() const override { return BoostEnd; }
  double Now() const override { return Clock; }
  // The length asked for is ignored: a test sets Simulated to the views it wants earned while the
  // booster runs.
  double SimulateTimeAway(double) const override { return Simulated; }
};

Generator Gen(int slot, bool automated, bool clicked, double time, double revenue) {
  Generator g;
  g.Slot = slot;
  g.Level = 1;
  g.Automated = automated;
  g.Clicked = clicked;
  g.ProductionTime = time;
  g.SingleTickRevenue = revenue;
  return g;
}

TEST(MissionPushNotificationTest, TheWorldEstimateCountsWindowsOfTheSlowestAutomatedGenerator) {
  struct Case {
    const char* what;
    std::vector<Generator> generators;
    double views;
    double expected;
  };
  // In the first case slot 0 finishes 2 whole cycles (4 s) in the 5 s window and slot 1 one, which
  // makes 120 views; 250 needs 3 windows, 15 s. In the second the clicked cycle brings 50, so 200
  // remain and 2 windows are enough: 10 s, already above the 8 s floor.
  const Case cases[] = {
      {"two automated: window 5 yields 100 + 10 x 2", {Gen(0, true, false, 2, 10), Gen(1, true, false, 5, 100)}, 250, 15},
      {"a clicked cycle finishes once and sets the floor",
       {Gen(0, true, false, 2, 10), Gen(1, true, false, 5, 100), Gen(2, false, true, 8, 50)}, 250, 10},
      {"exactly reached: the floor", {Gen(0, true, false, 2, 10), Gen(1, true, false, 5, 100)}, 0, 5},
      {"nothing automated and views missing: never", {Gen(0, false, true, 2, 10)}, 50, Never},
      {"nothing automated but the cycles cover it: their time", {Gen(0, false, true, 2, 10)}, 5, 2},
      {"nothing runs at all", {Gen(0, false, false, 2, 10)}, 50, Never},
  };
  for (const Case& c : cases) {
    FakeProduction view;
    view.Plain = c.generators;
    EXPECT_DOUBLE_EQ(MissionPushNotification::GetTimeForViews(view, c.views, true), c.expected) << c.what;
  }
}

TEST(MissionPushNotificationTest, ABoosterThatEndsFirstSplitsTheWorldEstimate) {
  FakeProduction view;
  view.Plain = {Gen(0, true, false, 2, 10), Gen(1, true, false, 5, 100)};
  view.BoostEnd = view.Clock + 6;
  view.Simulated = 400;  // earned while the booster runs
  // Boosted the goal would take 25 s; the booster ends after 6, and the 600
  // views left take 5 plain windows of 5 s.
  EXPECT_DOUBLE_EQ(MissionPushNotification::GetTimeForViews(view, 1000, true), 6 + 25);
  // With the last argument false the boosted revenue still counts, 240 a window, so 1000 views
  // take 5 windows, but the end of the booster after 6 s is not looked at.
  EXPECT_DOUBLE_EQ(MissionPushNotification::GetTimeForViews(view, 1000, false), 25) << "booster not checked";
}

TEST(MissionPushNotificationTest, TheGeneratorEstimateCountsItsCycles) {
  FakeProduction view;
  struct Case {
    const char* what;
    Generator generator;
    double views;
    double expected;
  };
  // Cycles are rounded up: 250 views at 100 a cycle take 3 cycles of 5 s. With nothing left to
  // earn this overload gives 0, where the world estimate gives one window.
  const Case cases[] = {
      {"idle: never", Gen(1, false, false, 5, 100), 10, Never},
      {"clicked, one cycle is enough", Gen(1, false, true, 5, 100), 60, 5},
      {"clicked, more than a cycle", Gen(1, false, true, 5, 100), 250, 15},
      {"automated", Gen(1, true, false, 5, 100), 250, 15},
      {"automated, exactly reached", Gen(1, true, false, 5, 100), 0, 0},
  };
  for (const Case& c : cases) {
    view.Plain = {c.generator};
    EXPECT_DOUBLE_EQ(MissionPushNotification::GetTimeForViews(view, c.generator, c.views, true), c.expected) << c.what;
  }
  // With a booster ending after 6 s: one boosted cycle (200) then plain ones.
  view.Plain = {Gen(1, true, false, 5, 100)};
  view.BoostEnd = view.Clock + 6;
  const Generator boosted = view.Generators(true)[0];
  // One 5 s cycle fits into the 6 s and earns 200. The 800 views left take 8 plain cycles of 100,
  // 40 s. The generator passed in carries the doubled revenue, so its value must not be used for
  // the plain part.
  EXPECT_DOUBLE_EQ(MissionPushNotification::GetTimeForViews(view, boosted, 1000, true), 6 + 40);
}

// The fraction is dropped, not rounded. Never + 6 checks that a sum built on Never, such as a
// booster's 6 s added to it, is still capped.
TEST(MissionPushNotificationTest, TheDelayIsWholeSecondsCappedAtNever) {
  EXPECT_EQ(MissionPushNotification::NotificationSeconds(12.9), 12);
  EXPECT_EQ(MissionPushNotification::NotificationSeconds(1e12), 2147483647);
  EXPECT_EQ(MissionPushNotification::NotificationSeconds(Never + 6), 2147483647);
}

}  // namespace
