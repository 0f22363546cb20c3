/*
 * Tells whether a file can be a SQLite database, whether a failed call points to damage, and moves
 * a bad file out of the way under a time-stamped name. The checks change nothing on disk; only
 * SetAside does.
 */
#include "engine/core/database_file.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include "engine/core/sqlite_db.h"

namespace Engine::Sql {
namespace {

constexpr char kHeader[] = "SQLite format 3";  // and its terminating zero: 16 bytes

std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

}  // namespace

bool LooksLikeDatabase(const std::filesystem::path& file) {
  std::error_code ec;
  // SQLite turns a missing or empty file into a new database, so both are accepted.
  if (!std::filesystem::exists(file, ec) || std::filesystem::file_size(file, ec) == 0) return true;
  std::ifstream in(file, std::ios::binary);
  std::array<char, sizeof kHeader> head{};
  in.read(head.data(), head.size());
  // A file shorter than 16 bytes fails on the count before its contents matter.
  return in.gcount() == static_cast<std::streamsize>(head.size()) && std::memcmp(head.data(), kHeader, head.size()) == 0;
}

bool LastErrorIsDamage(const Database& db) {
  if (!db.Raw()) return false;
  // The low byte holds the primary code, so extended codes match too: SQLITE_CORRUPT_VTAB is 267,
  // and 267 & 0xff is 11, SQLITE_CORRUPT.
  const int code = sqlite3_errcode(db.Raw()) & 0xff;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::string& error) {
  std::filesystem::path kept = file;
  kept += ".unreadable-" + Stamp();
  // Two in one second: a number after the stamp.
  for (int n = 2; std::filesystem::exists(kept); ++n) {
    kept = file;
    kept += ".unreadable-" + Stamp() + "-" + std::to_string(n);
  }
  std::error_code ec;
  std::filesystem::rename(file, kept, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  // SQLite finds these files by the database's name plus the suffix, so they must follow the new
  // name to stay usable with it.
  for (const char* journal : {"-wal", "-shm"}) {
    std::filesystem::path from = file, to = kept;
    from += journal;
    to += journal;
    if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, to, ec);
  }
  return kept;
}

}  // namespace Engine::Sql
