// The autoplay plays a new account of the sample through its first two
// prestiges with device and server agreeing, reports each prestige, and
// stops with a dead end when goals stop being collected.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/autoplay/autoplay.h"
#include "game/game_app.h"
#include "tests/support/test_support.h"

namespace {

using Vidhouse::Autoplay::Options;
using Vidhouse::Autoplay::Result;

Result Play(const std::filesystem::path& data, int prestiges, std::vector<std::string>& lines,
            double deadEndSeconds = 3600) {
  Options options;
  options.Prestiges = prestiges;
  options.DataDir = data;
  options.DeadEndSeconds = deadEndSeconds;
  options.Print = [&lines](const std::string& line) { lines.push_back(line); };
  return Vidhouse::Autoplay::Run(options);
}

TEST(Autoplay, ANewAccountReachesTheSecondPrestigeWithDeviceAndServerAgreeing) {
  TestSupport::TempDir data;
  std::vector<std::string> lines;
  const Result result = Play(data.Path(), 2, lines);
  ASSERT_TRUE(result.Succeeded()) << result.Failure;
  EXPECT_EQ(result.Reached, 2);
  EXPECT_EQ(result.Total.Mismatches, 0);
  // Prestige 0 and 1 of the sample cost 8 goals each; each prestige opens its crate.
  EXPECT_GE(result.Total.Goals, 16);
  EXPECT_GE(result.Total.Crates, 2);
  EXPECT_GT(result.Total.Taps, 0);
  EXPECT_GT(result.Total.SimulatedSeconds, 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("prestige 1: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[1].find("0 mismatches"), std::string::npos) << lines[1];
  const std::string last = Vidhouse::Autoplay::FinalLine(result);
  EXPECT_EQ(last.rfind("autoplay: reached prestige 2 in ", 0), 0u) << last;
  EXPECT_NE(last.find(", 0 mismatches"), std::string::npos) << last;
}

TEST(Autoplay, NoGoalCollectedForTooLongIsADeadEndThatNamesTheGoals) {
  TestSupport::TempDir data;
  std::vector<std::string> lines;
  // No goal of the sample can be finished in the first simulated second.
  const Result result = Play(data.Path(), 1, lines, 1);
  ASSERT_FALSE(result.Succeeded());
  EXPECT_EQ(result.Reached, 0);
  EXPECT_NE(result.Failure.find("a dead end at prestige 0"), std::string::npos) << result.Failure;
  EXPECT_NE(result.Failure.find("main_p00_m00"), std::string::npos) << "names the goals shown: " << result.Failure;
  EXPECT_TRUE(lines.empty());
}

TEST(Autoplay, TheCommandLineTakesANumberOfPrestiges) {
  struct Case {
    std::vector<const char*> Args;
    int Autoplay;  // -1: refused
  };
  const Case cases[] = {
      {{"vidhouse", "--headless", "--autoplay", "12"}, 12},
      {{"vidhouse", "--autoplay", "0"}, -1},
      {{"vidhouse", "--autoplay", "two"}, -1},
      {{"vidhouse", "--autoplay"}, -1},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.Args) argv.push_back(const_cast<char*>(a));
    int exitCode = 0;
    const auto options = Vidhouse::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), exitCode);
    SCOPED_TRACE(c.Args.back());
    if (c.Autoplay < 0) {
      EXPECT_FALSE(options);
      EXPECT_EQ(exitCode, 2);
    } else {
      ASSERT_TRUE(options);
      EXPECT_EQ(options->Autoplay, c.Autoplay);
    }
  }
}

}  // namespace
