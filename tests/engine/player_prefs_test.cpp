#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/player_prefs.h"
#include "engine/core/sqlite_db.h"
#include "tests/support/test_support.h"

namespace {

using Engine::PlayerPrefs;

class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { file = dir.Path() / "prefs.db"; }
  void TearDown() override { PlayerPrefs::Close(); }
  TestSupport::TempDir dir;
  std::filesystem::path file;
};

TEST_F(PlayerPrefsTest, ValuesSurviveReopenAfterSave) {
  ASSERT_TRUE(PlayerPrefs::Open(file));
  PlayerPrefs::SetString("PlayFabLoginMethod", "DEVICEID");
  PlayerPrefs::SetInt("PRESTIGE_STATUS", 1);
  PlayerPrefs::SetFloat("Volume", 0.25);
  PlayerPrefs::SetString("it's \"quoted\"; DROP TABLE prefs;--", "v");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Close();

  ASSERT_TRUE(PlayerPrefs::Open(file));
  EXPECT_EQ(PlayerPrefs::GetString("PlayFabLoginMethod"), "DEVICEID");
  EXPECT_EQ(PlayerPrefs::GetInt("PRESTIGE_STATUS"), 1);
  EXPECT_EQ(PlayerPrefs::GetFloat("Volume"), 0.25);
  EXPECT_EQ(PlayerPrefs::GetString("it's \"quoted\"; DROP TABLE prefs;--"), "v");
  EXPECT_EQ(PlayerPrefs::GetInt("Missing", -3), -3);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayFabLoginMethod", 9), 9) << "a value of another kind reads as the default";
}

TEST_F(PlayerPrefsTest, DeleteAndDeleteAllPersist) {
  ASSERT_TRUE(PlayerPrefs::Open(file));
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetInt("b", 2);
  PlayerPrefs::Save();
  PlayerPrefs::DeleteKey("a");
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(file));
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_TRUE(PlayerPrefs::HasKey("b"));
  PlayerPrefs::DeleteAll();
  PlayerPrefs::SetInt("c", 3);
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(file));
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_EQ(PlayerPrefs::GetInt("c"), 3);
}

TEST_F(PlayerPrefsTest, CrashInTheMiddleOfAWriteLosesNothingSavedBefore) {
  ASSERT_TRUE(PlayerPrefs::Open(file));
  PlayerPrefs::SetString("kept", "yes");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Close();

  // A child process starts a write of its own and dies before committing it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Engine::Sql::Database db;
    if (!db.Open(file.string())) _exit(2);
    db.Exec("BEGIN IMMEDIATE");
    db.Exec("DELETE FROM prefs");
    db.Exec("INSERT INTO prefs (key, kind, value) VALUES ('half', 0, 'written')");
    _exit(0);  // no commit, no close: as if the power went
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  ASSERT_TRUE(PlayerPrefs::Open(file));
  EXPECT_EQ(PlayerPrefs::GetString("kept"), "yes");
  EXPECT_FALSE(PlayerPrefs::HasKey("half"));
}

// The files in the test's folder whose names start with `prefix`.
std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& dir, const std::string& prefix) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PlayerPrefsTest, AnUnreadableFileIsKeptAsideAndFreshPreferencesWork) {
  // A saved store, to damage in each way below.
  ASSERT_TRUE(PlayerPrefs::Open(file));
  for (int i = 0; i < 400; ++i) PlayerPrefs::SetString("key" + std::to_string(i), std::string(200, 'v'));
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Close();
  const std::string saved = Contents(file);
  ASSERT_GT(saved.size(), 8192u);

  struct Case {
    const char* What;
    std::string Bytes;
    bool Journal;  // with a journal beside it (SQLite itself may rewrite one it opens)
  };
  std::string pages = saved;
  for (size_t at = 4096; at < pages.size(); ++at) pages[at] = static_cast<char>(at * 131);
  const std::vector<Case> cases = {
      {"not a database at all", std::string(5000, '\x5a'), true},
      {"a database header over garbage pages", pages, false},
      {"cut off inside its header", saved.substr(0, 10), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    for (const auto& old : FilesStartingWith(dir.Path(), "prefs.db")) std::filesystem::remove(old);
    std::ofstream(file, std::ios::binary) << c.Bytes;
    if (c.Journal) std::ofstream(file.string() + "-wal", std::ios::binary) << "old journal";

    ASSERT_TRUE(PlayerPrefs::Open(file));
    const std::filesystem::path kept = PlayerPrefs::SetAsideFile();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.parent_path(), file.parent_path());
    EXPECT_EQ(kept.filename().string().rfind("prefs.db.unreadable-", 0), 0u) << kept;
    EXPECT_EQ(Contents(kept), c.Bytes) << "the unreadable file is kept as it was";
    if (c.Journal) {
      EXPECT_EQ(Contents(kept.string() + "-wal"), "old journal") << "with its journal";
    }
    EXPECT_FALSE(PlayerPrefs::HasKey("key1"));
    PlayerPrefs::SetString("fresh", "yes");
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_TRUE(PlayerPrefs::SetAsideFile().empty()) << "the new file reads";
    EXPECT_EQ(PlayerPrefs::GetString("fresh"), "yes");
    PlayerPrefs::Close();
  }
}

TEST_F(PlayerPrefsTest, AReadableFileIsNeverSetAside) {
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_TRUE(PlayerPrefs::SetAsideFile().empty());
    PlayerPrefs::SetInt("runs", PlayerPrefs::GetInt("runs") + 1);
    PlayerPrefs::Close();
  }
  ASSERT_TRUE(PlayerPrefs::Open(file));
  EXPECT_EQ(PlayerPrefs::GetInt("runs"), 2);
  EXPECT_EQ(FilesStartingWith(dir.Path(), "prefs.db.unreadable").size(), 0u);
}

TEST_F(PlayerPrefsTest, UnsavedChangesAreReportedAndWrittenOnClose) {
  ASSERT_TRUE(PlayerPrefs::Open(file));
  PlayerPrefs::SetInt("x", 5);
  EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(file));
  EXPECT_EQ(PlayerPrefs::GetInt("x"), 5);
  EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
}

}  // namespace
