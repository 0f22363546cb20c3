#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
