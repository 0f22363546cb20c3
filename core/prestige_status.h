#pragma once
// What a prestige that waits for the server leaves in the preferences, so a
// start after a kill can settle it exactly once. "PRESTIGE_STATUS" keeps its
// meaning (1 while a prestige waits); the run record beside it says which
// world and which count the prestige left, and what was sent.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/fields/fields.h"

namespace Scripts {

struct PrestigeStatusRecord {
  std::string WorldId;
  int32_t CountBefore = 0;  // the world's prestige count when the prestige started
  uint32_t Seed = 0;        // as sent, so a re-send is the same request
  double TotalViews = 0;
  int32_t Attempts = 0;     // start-up replays tried so far

  VH_FIELDS(PrestigeStatusRecord, WorldId, CountBefore, Seed, TotalViews, Attempts)
};

namespace PrestigeStatus {

inline constexpr const char* FlagKey = "PRESTIGE_STATUS";
inline constexpr const char* RecordKey = "PRESTIGE_STATUS_RUN";
// A replay the server keeps refusing is given up after this many starts.
inline constexpr int32_t MaxReplayAttempts = 3;

bool Pending();
// The record, or nothing when none was stored or it cannot be read.
std::optional<PrestigeStatusRecord> Load();
// Sets the flag to 1 with the record and writes the preferences at once.
void Store(const PrestigeStatusRecord& record);
// Sets the flag to 0, drops the record and writes the preferences at once.
void Clear();

enum class ReplayDecision {
  None,           // nothing waits
  ClearOnly,      // the saved count is already past the record: the prestige took place
  GiveUp,         // tried too often, or nothing says what to replay
  Replay,         // ask the server again with the stored request
};
// What a start does about a waiting prestige, given the saved count of the
// record's world (nothing when the account has no count for it).
ReplayDecision Decide(bool pending, const std::optional<PrestigeStatusRecord>& record, std::optional<int> savedCount);

}  // namespace PrestigeStatus
}  // namespace Scripts
