/*
 * Checks calendar conversion, the seeded random generator and the frame loop against fixed
 * numbers. Clock, time scale, random state and quit flag are reached through static calls, so the
 * tests set the state they need, and the time scale and quit flag are put back at the end. The
 * frame loop tests step the engine by hand through the fixture's Frames or Application::RunFrames.
 */
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/calendar.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "tests/support/test_support.h"

namespace {

// One instant in both forms. Months count from 1 and weekdays from Sunday as 0, so 1 January 1970,
// a Thursday, has DayOfWeek 4.
struct CivilCase {
  double Seconds;
  int Year, Month, Day, Hour, Minute, Second, DayOfWeek;
};

class CalendarTest : public ::testing::TestWithParam<CivilCase> {};

TEST_P(CalendarTest, ConvertsBothWays) {
  const CivilCase& c = GetParam();
  Engine::CivilTime t = Engine::CivilFromUnixSeconds(c.Seconds);
  EXPECT_EQ(t.Year, c.Year);
  EXPECT_EQ(t.Month, c.Month);
  EXPECT_EQ(t.Day, c.Day);
  EXPECT_EQ(t.Hour, c.Hour);
  EXPECT_EQ(t.Minute, c.Minute);
  EXPECT_EQ(t.Second, c.Second);
  EXPECT_EQ(t.DayOfWeek, c.DayOfWeek);
  // Civil fields carry no fraction, so the way back gives the whole second: 1798761599.5 returns
  // as 1798761599.
  EXPECT_EQ(Engine::UnixSecondsFromCivil(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second), std::floor(c.Seconds));
}

// Covers the epoch, a leap day in a century year, a fractional second and a time before the epoch,
// where -1 must become 23:59:59 of the previous day.
INSTANTIATE_TEST_SUITE_P(Cases, CalendarTest,
                         ::testing::Values(CivilCase{0, 1970, 1, 1, 0, 0, 0, 4},
                                           CivilCase{1577836800, 2020, 1, 1, 0, 0, 0, 3},
                                           CivilCase{951782400, 2000, 2, 29, 0, 0, 0, 2},
                                           CivilCase{1798761599.5, 2026, 12, 31, 23, 59, 59, 4},
                                           CivilCase{-1, 1969, 12, 31, 23, 59, 59, 3}));

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
  Engine::Random::InitState(1234);
  float first[8];
  for (float& f : first) f = Engine::Random::Value();
  Engine::Random::InitState(1234);
  // Exact comparison is intended: the same seed has to reproduce identical floats.
  for (float f : first) EXPECT_EQ(Engine::Random::Value(), f);

  bool sawMax = false;
  // The draws continue from the fixed seed, so the same values are tested on each run. sawMax
  // proves that 2, the largest permitted int, does turn up.
  for (int i = 0; i < 20000; ++i) {
    const int v = Engine::Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "the int range excludes its maximum";
    sawMax |= v == 2;
    const float f = Engine::Random::Range(-2.f, 2.f);
    ASSERT_GE(f, -2.f);
    ASSERT_LE(f, 2.f);
    ASSERT_LE(Engine::Random::InsideUnitCircle().SqrMagnitude(), 1.f);
  }
  EXPECT_TRUE(sawMax);
  // An empty int range returns its minimum.
  EXPECT_EQ(Engine::Random::Range(5, 5), 5);
}

class FrameLoopTest : public TestSupport::EngineTest {};

TEST_F(FrameLoopTest, FakeClockFollowsFramesAndTimeScaleOnlyScalesGameTime) {
  auto clock = std::make_shared<Engine::FakeClock>(1000.0);
  clock->SetTimeZone("Europe/Berlin", 3600);
  Engine::Clock::Install(clock);
  Engine::Time::SetTimeScale(2);
  // Ten frames add one second to the clock, 0.1 s each. Local time adds the 3600 s offset to 1001,
  // and scale 2 turns that one second into 2 s of game time while unscaled time stays at 1.
  Frames(10);
  EXPECT_NEAR(Engine::Clock::UtcNow(), 1001.0, 1e-6);
  EXPECT_NEAR(Engine::Clock::LocalNow(), 4601.0, 1e-6);
  EXPECT_NEAR(Engine::Time::TimeSinceStart(), 2.0, 1e-5);
  EXPECT_NEAR(Engine::Time::UnscaledTime(), 1.0, 1e-5);
  EXPECT_EQ(Engine::Time::FrameCount(), 10);
  // The scale is static state and would otherwise carry over into later tests.
  Engine::Time::SetTimeScale(1);
}

TEST_F(FrameLoopTest, PhasesRunInTheFixedOrder) {
  std::vector<std::string> order;
  // Added in an order unlike the expected one, so the result shows that the phase decides, not the
  // registration order.
  Engine::Application::AddSystem(Engine::FramePhase::Render, [&](float) { order.push_back("render"); });
  Engine::Application::AddSystem(Engine::FramePhase::Tweens, [&](float) { order.push_back("tweens"); });
  Engine::Application::AddSystem(Engine::FramePhase::Input, [&](float) { order.push_back("input"); });
  Engine::Application::SetGameStep([&](float) { order.push_back("game"); });
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"input", "game", "tweens", "render"}));
}

TEST_F(FrameLoopTest, PauseAndQuitReachComponents) {
  struct Listener : Engine::Component {
    std::vector<std::string> Seen;
    void OnApplicationPause(bool p) override { Seen.push_back(p ? "pause" : "resume"); }
    void OnApplicationQuit() override { Seen.push_back("quit"); }
  };
  auto* l = Engine::SceneObject::Create("L")->AddComponent<Listener>();
  Engine::Application::Pause(true);
  Engine::Application::Pause(true);  // no second notification
  Engine::Application::Pause(false);
  Engine::Application::Quit();
  EXPECT_EQ(l->Seen, (std::vector<std::string>{"pause", "resume", "quit"}));
  // After Quit, RunFrames reports false; ResetQuit then lifts the state so that later tests can
  // step frames.
  EXPECT_FALSE(Engine::Application::RunFrames(5));
  Engine::Application::ResetQuit();
}

}  // namespace
