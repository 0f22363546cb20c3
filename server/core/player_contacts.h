#pragma once
// When the server last heard from each player, and the latest absence it saw:
// the welcome-back price is charged for that absence, measured on the
// server's own clock, never for an away time the device states.
//
// Contacts are the requests a returning game always makes: logins, saves of
// player data and the welcome-back claim itself. A gap of at least
// MinAbsenceMs between two contacts becomes the player's latest absence
// (a playing game saves every 30 seconds, so play never leaves such a gap).
// Call Record inside the request's transaction, on requests that write anyway.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/sqlite_db.h"

namespace Server::PlayerContacts {

// The shortest time away the game greets with the welcome-back window.
inline constexpr int64_t MinAbsenceMs = 300'000;

// The schema (run by the accounts module's migrations).
inline constexpr const char* CreateTableSql =
    "CREATE TABLE player_contacts ("
    "  player_id TEXT PRIMARY KEY NOT NULL, last_ms INTEGER NOT NULL,"
    "  absence_start_ms INTEGER, absence_end_ms INTEGER);";

struct Absence {
  int64_t StartMs = 0;  // the last contact before it
  int64_t EndMs = 0;    // the first contact after it
  double Seconds() const { return static_cast<double>(EndMs - StartMs) / 1000.0; }
};

// Notes a contact at `nowMs`; false when the write failed. A clock that went
// back (an earlier `nowMs`) records no absence.
bool Record(Engine::Sql::Database& db, const std::string& playerId, int64_t nowMs);

// The latest absence recorded, or none (never away since the first contact).
std::optional<Absence> Latest(Engine::Sql::Database& db, const std::string& playerId);

}  // namespace Server::PlayerContacts
