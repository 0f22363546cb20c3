// A prefs.db that cannot be read: the game keeps the file aside, says so in
// one message, and signs the same player in again through the device id.
// Each start is a new run of the game: the platform stand-in is made anew,
// as it is in a new process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backend/backend_client.h"
#include "services/sign_in/platform_sign_in.h"
#include "tests/e2e/game_harness.h"

namespace {

int FilesStartingWith(const std::filesystem::path& dir, const std::string& prefix) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    count += entry.path().filename().string().rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

// One start of the game to its main world; the signed-in player's id.
std::string Start(const std::filesystem::path& data, TestSupport::LogCapture& log) {
  Services::PlatformSignIn::Install(nullptr);
  E2E::GameSession session(data);
  EXPECT_TRUE(session.ReachMainWorld());
  EXPECT_FALSE(log.Contains("Server Error")) << "no mismatch pop-up";
  return Backend::BackendClient::CurrentSession().PlayerId;
}

TEST(UnreadablePrefs, ThreeStartsOnADamagedFileKeepOnePlayer) {
  TestSupport::TempDir data;
  std::string first;
  {
    TestSupport::LogCapture log;
    first = Start(data.Path(), log);
  }
  ASSERT_FALSE(first.empty());
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start) + " on a damaged prefs.db");
    // Damaged as a failing disk or a half-copied file leaves it.
    std::filesystem::remove(data.Path() / "prefs.db-wal");
    std::ofstream(data.Path() / "prefs.db", std::ios::binary | std::ios::trunc) << std::string(6000, '\x7f');
    TestSupport::LogCapture log;
    EXPECT_EQ(Start(data.Path(), log), first);
    EXPECT_EQ(log.Count("Your preferences could not be read"), 1u) << "the player is told once";
  }
  EXPECT_EQ(FilesStartingWith(data.Path(), "prefs.db.unreadable-"), 3) << "every damaged file is kept";
}

TEST(UnreadablePrefs, ADamagedFileOnAFirstStartStillMakesOnePlayer) {
  // No account holds the device yet: the usual sign-in, then that player again.
  TestSupport::TempDir data;
  std::filesystem::create_directories(data.Path());
  std::ofstream(data.Path() / "prefs.db", std::ios::binary) << std::string(6000, '\x01');
  TestSupport::LogCapture log;
  const std::string first = Start(data.Path(), log);
  ASSERT_FALSE(first.empty());
  std::ofstream(data.Path() / "prefs.db", std::ios::binary | std::ios::trunc) << std::string(6000, '\x01');
  EXPECT_EQ(Start(data.Path(), log), first);
}

}  // namespace
