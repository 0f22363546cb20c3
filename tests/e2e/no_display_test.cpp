// Started without a display and without --frames, the game says why it
// cannot run and exits, instead of idling with nothing shown.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

TEST(NoDisplay, TheGameExplainsAndExitsInsteadOfIdling) {
  const std::string binary = std::string(VIDHOUSE_TEST_BUILD_DIR) + "/game/vidhouse";
  TestSupport::TempDir data;
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 " + binary +
                              " --data-dir '" + data.Path().string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << output;  // not 124: it did not run until the time-out
  EXPECT_NE(output.find("No display"), std::string::npos) << output;
  EXPECT_NE(output.find("use --headless --frames N"), std::string::npos) << output;
}

}  // namespace
