// Start-up faults a player can mend: each run of the real binary ends at
// once with one line that names the file or folder, says what is wrong and
// what to do, and leaves nothing behind that it did not need to make.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

struct GameRun {
  int Status = -1;  // the exit status; 124 when the time-out ended it
  std::string Output;
};

// Runs the game with `arguments` and no display, for at most 60 s.
GameRun RunWithoutDisplay(const std::string& arguments) {
  const std::string binary = std::string(VIDHOUSE_TEST_BUILD_DIR) + "/game/vidhouse";
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 " + binary + " " + arguments + " 2>&1";
  GameRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.Output.append(buffer, n);
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  return run;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

TEST(NoDisplay, TheGameAndTheGalleryExplainAndExitBeforeMakingAnything) {
  for (const std::string extra : {"", " --gallery", " --skeletons"}) {
    SCOPED_TRACE("vidhouse" + extra);
    TestSupport::TempDir data;
    const GameRun run = RunWithoutDisplay("--data-dir " + Quoted(data.Path() / "data") + extra);
    EXPECT_EQ(run.Status, 2) << run.Output;  // not 124: it did not run until the time-out
    EXPECT_NE(run.Output.find("No display"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("use --headless --frames N"), std::string::npos) << run.Output;
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "data" / "backend")) << "no backend database was made";
    EXPECT_FALSE(std::filesystem::exists(data.Path() / "data" / "prefs.db"));
  }
}

TEST(StartUpFaults, EachExitsWithTheFileTheCauseAndWhatToDo) {
  TestSupport::TempDir root;
  // A data folder that cannot be made: its parent is a plain file (a fault even root meets).
  const auto blocked = root.Path() / "a-file";
  std::ofstream(blocked) << "not a folder";
  // A backend database overwritten with something else.
  const auto damaged = root.Path() / "damaged";
  std::filesystem::create_directories(damaged / "backend");
  std::ofstream(damaged / "backend" / "backend.sqlite", std::ios::binary) << std::string(8192, '\x33');

  struct Case {
    const char* What;
    std::filesystem::path DataDir;
    std::string File;   // named in the message
    std::string Cause;  // said in the message
    std::string ToDo;   // what the player can do
  };
  const std::vector<Case> cases = {
      {"an unwritable data folder", blocked / "data", (blocked / "data").string(), "Not a directory", "--data-dir PATH"},
      {"a damaged backend database", damaged, (damaged / "backend" / "backend.sqlite").string(), "is not a database",
       "restore it from a backup, or move it aside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const GameRun run = RunWithoutDisplay("--headless --frames 5 --data-dir " + Quoted(c.DataDir));
    EXPECT_EQ(run.Status, 1) << run.Output;
    std::string last;  // the line the game ends with
    for (size_t start = 0, end; start < run.Output.size(); start = end + 1) {
      end = run.Output.find('\n', start);
      if (end == std::string::npos) end = run.Output.size();
      if (end > start) last = run.Output.substr(start, end - start);
    }
    EXPECT_EQ(last.rfind("vidhouse: ", 0), 0u) << run.Output;
    EXPECT_NE(last.find(c.File), std::string::npos) << last;
    EXPECT_NE(last.find(c.Cause), std::string::npos) << last;
    EXPECT_NE(last.find(c.ToDo), std::string::npos) << last;
  }
  // The damaged file is left as it was, for the player to recover.
  EXPECT_EQ(std::filesystem::file_size(damaged / "backend" / "backend.sqlite"), 8192u);
}

}  // namespace
