/*
 * Checks how durations are split and written, how a date text is parsed, and which clock the
 * current time comes from. MakeLetterDHMS and GetDHMS are pure conversions and need no setup. The
 * clock tests replace the process-wide clock with a fake one and register fake server sources, so
 * they have to put the global state back. GetTime prefers a registered server source that is ready
 * and otherwise falls back to the device clock.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "tests/support/test_support.h"
#include "toolkit/orr_time.h"
#include "toolkit/server_clock_source.h"

namespace {

using Scripts::Orrindale::DHMS;
using Scripts::Orrindale::OrrTime;
using Scripts::Orrindale::ServerClockSource;

// Arguments and expected text of one MakeLetterDHMS call; Significants limits how many units are
// written.
struct LetterCase {
  double Seconds;
  int Significants;
  bool FullWord;
  bool ShowMillis;
  const char* Expected;
  friend void PrintTo(const LetterCase& c, std::ostream* os) {
    *os << c.Seconds << " s, " << c.Significants << " units -> \"" << c.Expected << "\"";
  }
};

class MakeLetterDHMSTest : public ::testing::TestWithParam<LetterCase> {};

TEST_P(MakeLetterDHMSTest, GivesTheDurationText) {
  const LetterCase& c = GetParam();
  EXPECT_EQ(OrrTime::MakeLetterDHMS(c.Seconds, c.Significants, c.FullWord, c.ShowMillis), c.Expected)
      << c.Seconds << " s, " << c.Significants << " units";
}

// 90061 is 86400 + 3600 + 60 + 1, so a limit of three units drops the last second. Rounding to the
// millisecond happens before the split: 59.9996 becomes 60.000 and reads 1m, not 59s. Zero and
// negative durations give an empty text.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, MakeLetterDHMSTest,
    ::testing::Values(LetterCase{90061, 3, false, false, "1d 1h 1m"}, LetterCase{3600, 3, false, false, "1h"},
                      LetterCase{3661.5, 3, false, false, "1h 1m 1s"}, LetterCase{45, 3, false, false, "45s"},
                      LetterCase{0, 3, false, false, ""}, LetterCase{-30, 3, false, false, ""},
                      LetterCase{90061, 2, true, false, "1 Days 1 Hours"}, LetterCase{0.25, 3, false, true, "250ms"},
                      LetterCase{59.9996, 3, false, false, "1m"}));

// The limit counts written units, not positions: 86401 with two units reaches the second because
// the empty hours and minutes are passed over. In 61.25 the milliseconds are the third unit, so a
// limit of two cuts them off. Days have no larger unit and simply grow.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MakeLetterDHMSTest,
    ::testing::Values(LetterCase{86400, 3, false, false, "1d"}, LetterCase{86401, 1, false, false, "1d"},
                      LetterCase{0.0004, 3, false, true, ""},
                      // Zero parts are skipped and use up no unit.
                      LetterCase{86401, 2, false, false, "1d 1s"}, LetterCase{3661.25, 3, false, true, "1h 1m 1s"},
                      LetterCase{61.25, 3, false, true, "1m 1s 250ms"}, LetterCase{61.25, 2, false, true, "1m 1s"},
                      LetterCase{1.5, 3, true, true, "1 Seconds 500 Milliseconds"},
                      LetterCase{1000 * 86400.0 + 5, 3, false, false, "1000d 5s"},
                      LetterCase{90061, 0, false, false, ""}));

// 0.0015 seconds is 1.5 milliseconds and becomes 2. For a negative duration every nonzero part
// carries the sign, so the parts still add up to the whole.
TEST(GetDHMS, RoundsToTheMillisecondAndSplits) {
  EXPECT_EQ(OrrTime::GetDHMS(90061.5), (DHMS{1, 1, 1, 1, 500}));
  EXPECT_EQ(OrrTime::GetDHMS(0.0015), (DHMS{0, 0, 0, 0, 2}));    // half away from zero
  EXPECT_EQ(OrrTime::GetDHMS(-0.0015), (DHMS{0, 0, 0, 0, -2}));
  EXPECT_EQ(OrrTime::GetDHMS(-90061), (DHMS{-1, -1, -1, -1, 0}));
  EXPECT_EQ(OrrTime::GetDHMS(59.9996), (DHMS{0, 0, 1, 0, 0}));
}

// Not-a-number, infinity and values too large for the split each log one line. The zero result
// then leaves MakeLetterDHMS with nothing to write, hence the empty text.
TEST(GetDHMS, UnshowableDurationsLogAndGiveZero) {
  TestSupport::LogCapture log;
  EXPECT_EQ(OrrTime::GetDHMS(std::nan("")), DHMS{});
  EXPECT_EQ(OrrTime::GetDHMS(1e30), DHMS{});
  EXPECT_EQ(OrrTime::MakeLetterDHMS(std::numeric_limits<double>::infinity(), 3), "");
  EXPECT_EQ(log.Errors().size(), 3u);
  EXPECT_TRUE(log.Contains("cannot be shown"));
}

// The times are read as UTC, since 1970/01/01 00:00 gives exactly 0. Callers need the flag as well
// as the number, because 0 is a valid time and only a failure gives -1. The bad rows cover wrong
// separators, missing padding, outer spaces and fields out of range, including February 29 in a
// common year.
TEST(GetTimeFromString, ReadsOnlyTheExactForm) {
  const struct {
    const char* Text;
    double Seconds;
    bool Ok;
  } cases[] = {
      {"2020/01/01 00:00", 1577836800, true},
      {"1970/01/01 00:00", 0, true},
      {"2024/02/29 23:59", 1709251140, true},
      {"2020-01-01 00:00", -1, false},
      {"2020/1/01 00:00", -1, false},
      {" 2020/01/01 00:00", -1, false},
      {"2020/01/01 00:00 ", -1, false},
      {"2020/01/01T00:00", -1, false},
      {"2020/13/01 00:00", -1, false},
      {"2023/02/29 00:00", -1, false},
      {"2020/01/01 24:00", -1, false},
      {"2020/01/01 00:60", -1, false},
      {"20a0/01/01 00:00", -1, false},
      {"", -1, false},
  };
  for (const auto& c : cases) {
    const auto [seconds, ok] = OrrTime::GetTimeFromString(c.Text);
    EXPECT_EQ(ok, c.Ok) << c.Text;
    EXPECT_DOUBLE_EQ(seconds, c.Seconds) << c.Text;
  }
}

// A server source whose readiness and time the test sets by hand.
class FakeServerClock final : public ServerClockSource {
 public:
  bool Ready = false;
  double Seconds = 0;
  bool IsReady() const override { return Ready; }
  double EstimatedServerSeconds() const override { return Seconds; }
};

// The installed clock is global, so TearDown must bring the system clock back or later tests would
// read the fixed time. The quarter second is exact in a double.
class OrrTimeClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<Engine::FakeClock>(1700000000.25);
    Engine::Clock::Install(clock_);
  }
  void TearDown() override { Engine::Clock::UseSystemClock(); }
  std::shared_ptr<Engine::FakeClock> clock_;
};

TEST_F(OrrTimeClockTest, DeviceTimeUntilTheServerClockIsReady) {
  EXPECT_DOUBLE_EQ(OrrTime::GetTime(), 1700000000.25);  // no server clock at all
  {
    // The inner block ends the life of the source while the test goes on, which shows that its
    // destructor clears the registration and GetTime returns to the device clock.
    FakeServerClock server;
    server.Seconds = 1800000000;
    ServerClockSource::Register(&server);
    EXPECT_DOUBLE_EQ(OrrTime::GetTime(), 1700000000.25);  // not ready yet
    server.Ready = true;
    EXPECT_DOUBLE_EQ(OrrTime::GetTime(), 1800000000);
    EXPECT_DOUBLE_EQ(OrrTime::GetSeconds(), 1800000000);
    // Ticks never read the server clock.
    EXPECT_DOUBLE_EQ(OrrTime::GetTicks(), 1700000000.25 * 1e7);
  }
  // The destroyed source unregistered itself.
  EXPECT_EQ(ServerClockSource::Current(), nullptr);
  EXPECT_DOUBLE_EQ(OrrTime::GetTime(), 1700000000.25);
}

TEST_F(OrrTimeClockTest, AnOlderSourceLeavingDoesNotUnregisterTheNewer) {
  // Declared outside the block so that it outlives the older source. Registering it replaces the
  // older one, whose destructor must then leave the registration alone because it is no longer the
  // current source.
  FakeServerClock newer;
  newer.Ready = true;
  newer.Seconds = 42;
  {
    FakeServerClock older;
    ServerClockSource::Register(&older);
    ServerClockSource::Register(&newer);
  }
  EXPECT_EQ(ServerClockSource::Current(), &newer);
  EXPECT_DOUBLE_EQ(OrrTime::GetTime(), 42);
  ServerClockSource::Unregister(&newer);
  EXPECT_EQ(ServerClockSource::Current(), nullptr);
}

}  // namespace
