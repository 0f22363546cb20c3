#pragma once
// Checks on a SQLite file before and after opening it, and setting an
// unreadable one aside. A file that cannot be read is never deleted: it is
// renamed beside itself ("prefs.db" becomes "prefs.db.unreadable-20270101-120000"),
// with its journal files, so whatever it still holds can be recovered by hand.
#include <filesystem>
#include <optional>
#include <string>

namespace Engine::Sql {

class Database;

// True when `file` is missing, empty or starts as a SQLite database does.
bool LooksLikeDatabase(const std::filesystem::path& file);
// True when the last failure on `db` says the file is damaged or is not a database.
bool LastErrorIsDamage(const Database& db);
// Renames `file` (and its -wal and -shm files) aside; the new name of `file`,
// or nothing (with `error`) when it could not be renamed.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::string& error);

}  // namespace Engine::Sql
