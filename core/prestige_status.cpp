/*
 * Keeps one waiting prestige in the player preferences as a flag plus a JSON record, and decides
 * from values passed in whether to replay, clear or give it up.
 */
#include "core/prestige_status.h"

#include "engine/core/log.h"
#include "engine/core/player_prefs.h"
#include "engine/fields/json_fields.h"

namespace Scripts::PrestigeStatus {

bool Pending() { return Engine::PlayerPrefs::GetInt(FlagKey, 0) == 1; }

std::optional<PrestigeStatusRecord> Load() {
  const std::string text = Engine::PlayerPrefs::GetString(RecordKey);
  if (text.empty()) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value, which the object check below
  // rejects.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  PrestigeStatusRecord record;
  Engine::Fields::ReadContext read;
  read.What = "prestige status";
  Engine::Fields::FromJson(json, record, read);
  if (read.Errors > 0 || record.WorldId.empty()) return std::nullopt;
  return record;
}

void Store(const PrestigeStatusRecord& record) {
  Engine::PlayerPrefs::SetString(RecordKey, Engine::Fields::ToJsonText(record));
  Engine::PlayerPrefs::SetInt(FlagKey, 1);
  Engine::PlayerPrefs::Save();
}

void Clear() {
  Engine::PlayerPrefs::SetInt(FlagKey, 0);
  Engine::PlayerPrefs::DeleteKey(RecordKey);
  Engine::PlayerPrefs::Save();
}

ReplayDecision Decide(bool pending, const std::optional<PrestigeStatusRecord>& record, std::optional<int> savedCount) {
  if (!pending) return ReplayDecision::None;
  if (!record) return ReplayDecision::GiveUp;
  // Tested before the attempt limit, so a prestige already counted is cleared, not given up: with
  // CountBefore 3, a saved 4 gives ClearOnly, while 3 goes on to the attempts.
  if (savedCount.value_or(0) > record->CountBefore) return ReplayDecision::ClearOnly;
  if (record->Attempts >= MaxReplayAttempts) return ReplayDecision::GiveUp;
  return ReplayDecision::Replay;
}

}  // namespace Scripts::PrestigeStatus
