/*
 * Keeps one row per player, where a single upsert both detects an absence and advances the last
 * contact; Latest just reads the stored pair back.
 */
#include "server/core/player_contacts.h"

namespace Server::PlayerContacts {

bool Record(Engine::Sql::Database& db, const std::string& playerId, int64_t nowMs) {
  // One statement: the gap is measured against the stored last contact.
  auto upsert = db.Prepare(
      "INSERT INTO player_contacts (player_id, last_ms) VALUES (?1, ?2) "
      "ON CONFLICT (player_id) DO UPDATE SET "
      "  absence_start_ms = CASE WHEN excluded.last_ms - last_ms >= ?3 THEN last_ms ELSE absence_start_ms END,"
      "  absence_end_ms = CASE WHEN excluded.last_ms - last_ms >= ?3 THEN excluded.last_ms ELSE absence_end_ms END,"
      "  last_ms = MAX(last_ms, excluded.last_ms)");
  // With a stored last_ms of 1,000,000, a contact at 1,300,000 stores that pair as the absence,
  // while one at 1,299,999 keeps the previous pair.
  return upsert.Bind(1, playerId).Bind(2, nowMs).Bind(3, MinAbsenceMs).Run();
}

std::optional<Absence> Latest(Engine::Sql::Database& db, const std::string& playerId) {
  auto q = db.Prepare("SELECT absence_start_ms, absence_end_ms FROM player_contacts WHERE player_id = ?1");
  q.Bind(1, playerId);
  // Both columns stay NULL from the first insert until a gap is long enough, so a row alone does
  // not mean an absence.
  if (!q.Step() || q.IsNull(0) || q.IsNull(1)) return std::nullopt;
  return Absence{q.Int(0), q.Int(1)};
}

}  // namespace Server::PlayerContacts
