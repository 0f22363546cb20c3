// ./play on a copy of the repository whose tools are stand-ins that only
// record that they ran: --help builds nothing, and the game starts in the
// caller's folder, so relative paths mean what the player typed.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

void WriteScript(const fs::path& file, const std::string& body) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "#!/usr/bin/env bash\n" << body << "\n";
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

class PlayScript : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(repo);
    fs::copy_file(fs::path(VIDHOUSE_TEST_SOURCE_DIR) / "play", repo / "play");
    // Setting up and building only leave a mark.
    WriteScript(repo / "tools" / "setup.sh", "echo setup >> '" + marks.string() + "'");
    WriteScript(bin / "cmake", "echo cmake \"$@\" >> '" + marks.string() + "'");
    // The game says where it was started and with what.
    WriteScript(repo / "build" / "dev" / "game" / "vidhouse", "echo \"in $PWD with $*\"");
    fs::create_directories(caller);
  }
  // Runs ./play from the caller's folder; its output.
  std::string Play(const std::string& arguments, int& status) {
    const std::string command = "cd '" + caller.string() + "' && PATH='" + bin.string() + "':\"$PATH\" '" +
                                (repo / "play").string() + "' " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
  }
  bool Built() const { return fs::exists(marks); }

  TestSupport::TempDir dir;
  fs::path repo = dir.Path() / "repo";
  fs::path bin = dir.Path() / "bin";
  fs::path caller = dir.Path() / "elsewhere";
  fs::path marks = dir.Path() / "marks";
};

TEST_F(PlayScript, HelpPrintsEveryOptionWithoutBuilding) {
  int status = -1;
  const std::string output = Play("--help", status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("./play --headless --frames N"), std::string::npos) << output;
  EXPECT_NE(output.find("with --help"), std::string::npos) << "the game's own options: " << output;
  EXPECT_FALSE(Built()) << "--help built the game";
}

TEST_F(PlayScript, TheGameStartsInTheCallersFolder) {
  int status = -1;
  const std::string output = Play("--data-dir saves --screenshot shot.png", status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_TRUE(Built());
  EXPECT_NE(output.find("in " + caller.string() + " with --data-dir saves --screenshot shot.png"),
            std::string::npos)
      << output;
}

}  // namespace
