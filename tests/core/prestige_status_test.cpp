// What a start does with a prestige the last run left waiting.
#include <gtest/gtest.h>

#include "core/prestige_status.h"
#include "engine/core/player_prefs.h"
#include "tests/support/test_support.h"

namespace {

using Scripts::PrestigeStatusRecord;
using Scripts::PrestigeStatus::ReplayDecision;
namespace Status = Scripts::PrestigeStatus;

// Each row changes one thing about the same waiting prestige, so a failing row names the rule that
// moved.
TEST(PrestigeStatusTest, TheSavedCountDecidesBetweenReplayingAndClearing) {
  // In order: world, count before the prestige, seed, total views and attempts, so this prestige
  // was asked for when the count stood at 2.
  const PrestigeStatusRecord record{"main", 2, 77, 1e6, 0};
  PrestigeStatusRecord tired = record;
  tired.Attempts = Status::MaxReplayAttempts;
  struct Case {
    const char* what;
    bool pending;
    std::optional<PrestigeStatusRecord> record;
    std::optional<int> saved;
    ReplayDecision expected;
  };
  // A saved count of 2 still equals CountBefore, so the prestige is asked for again; 3 means the
  // raise is already saved. The tired record has that same count of 2, which shows that the
  // attempt limit wins over a replay.
  const Case cases[] = {
      {"nothing waits", false, record, 2, ReplayDecision::None},
      {"the count was saved at the old value: ask again", true, record, 2, ReplayDecision::Replay},
      {"the raised count was saved (an autosave after the reply): clear only", true, record, 3,
       ReplayDecision::ClearOnly},
      {"a flag without a record", true, std::nullopt, std::nullopt, ReplayDecision::GiveUp},
      {"refused on every start so far", true, tired, 2, ReplayDecision::GiveUp},
      {"the account lost the world's count", true, record, std::nullopt, ReplayDecision::Replay},
  };
  for (const Case& c : cases) EXPECT_EQ(Status::Decide(c.pending, c.record, c.saved), c.expected) << c.what;
}

TEST(PrestigeStatusTest, TheRecordRoundTripsThroughThePreferences) {
  TestSupport::TempDir dir;
  ASSERT_TRUE(Engine::PlayerPrefs::Open(dir.Path() / "prefs.db"));
  // The seed is above 2147483647, the largest signed 32-bit value, so a signed step on the way to
  // the preferences would not give it back.
  Status::Store({"main", 4, 4000000000u, 123.5, 1});
  EXPECT_EQ(Engine::PlayerPrefs::GetInt(Status::FlagKey), 1);
  auto loaded = Status::Load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->WorldId, "main");
  EXPECT_EQ(loaded->CountBefore, 4);
  EXPECT_EQ(loaded->Seed, 4000000000u) << "the full unsigned range";
  EXPECT_EQ(loaded->TotalViews, 123.5);
  EXPECT_EQ(loaded->Attempts, 1);
  Status::Clear();
  // The default of -1 tells a flag stored as 0 from a flag that is missing.
  EXPECT_EQ(Engine::PlayerPrefs::GetInt(Status::FlagKey, -1), 0);
  EXPECT_FALSE(Status::Load());
  Engine::PlayerPrefs::SetString(Status::RecordKey, "{not json");
  EXPECT_FALSE(Status::Load()) << "an unreadable record is no record";
  Engine::PlayerPrefs::Close();
}

}  // namespace
