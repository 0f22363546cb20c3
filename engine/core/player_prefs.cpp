/*
 * Holds preferences in one process-wide map and writes the differences to an SQLite table when
 * Save runs. Getters and setters work on the map and open the default file on first use, so a
 * caller that wants another file must call Open before them. Setters and deletes also note the key
 * in a pending set, and Save replays those sets in one transaction. If the database cannot be
 * used, the same calls keep working on the map alone.
 */
#include "engine/core/player_prefs.h"

#include <map>
#include <set>
#include <variant>

#include "engine/core/data_folder.h"
#include "engine/core/database_file.h"
#include "engine/core/log.h"
#include "engine/core/sqlite_db.h"

namespace Engine {
namespace {

using Value = std::variant<std::string, int64_t, double>;

// A key is in Dirty or in Deleted but not in both, and a key in Dirty has a value in Values; Save
// relies on this.
struct Store {
  Sql::Database Db;
  std::map<std::string, Value, std::less<>> Values;
  std::set<std::string, std::less<>> Dirty;    // set since the last save
  std::set<std::string, std::less<>> Deleted;  // deleted since the last save
  bool DeleteAllPending = false;
  // Also true after the database failed to open, so that memory-only use does not retry the file
  // on each access.
  bool Opened = false;
  std::filesystem::path SetAside;
};

Store& TheStore() {
  static Store s;
  return s;
}

void EnsureOpen() {
  if (!TheStore().Opened) PlayerPrefs::Open();
}

void Set(std::string_view key, Value v) {
  EnsureOpen();
  Store& s = TheStore();
  std::string k(key);
  s.Values[k] = std::move(v);
  s.Deleted.erase(k);
  s.Dirty.insert(std::move(k));
}

const Value* Get(std::string_view key) {
  EnsureOpen();
  Store& s = TheStore();
  auto it = s.Values.find(key);
  return it == s.Values.end() ? nullptr : &it->second;
}

}  // namespace

namespace {

// Opens `path` and reads every value; false when the file could not be opened or read.
bool Load(Store& s, const std::filesystem::path& path) {
  s.Values.clear();
  if (!s.Db.Open(path.string()) ||
      !s.Db.Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"))
    return false;
  Sql::Statement q = s.Db.Prepare("SELECT key, kind, value FROM prefs");
  while (q.Step()) {
    switch (q.Int(1)) {
      case 0: s.Values[q.Text(0)] = q.Text(2); break;
      case 1: s.Values[q.Text(0)] = q.Int(2); break;
      default: s.Values[q.Text(0)] = q.Double(2); break;
    }
  }
  // An error ends the loop too, so the statement is checked afterwards; otherwise a half-read file
  // would pass as complete.
  return q.IsValid() && !q.Failed();
}

// Keeps the unreadable file under another name; false when it could not be moved.
bool SetAside(Store& s, const std::filesystem::path& path) {
  s.Db.Close();
  s.Values.clear();
  std::string error;
  auto kept = Sql::SetAside(path, error);
  if (!kept) {
    Log::Error("Player preferences " + path.string() + " cannot be read and could not be moved aside (" + error +
               "); changes are kept in memory only. Move or delete the file to start new preferences.");
    return false;
  }
  s.SetAside = *kept;
  return true;
}

}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& file) {
  Store& s = TheStore();
  if (s.Opened) Close();
  s.Values.clear();
  s.Dirty.clear();
  s.Deleted.clear();
  s.DeleteAllPending = false;
  s.Opened = true;
  s.SetAside.clear();
  const std::filesystem::path path = file.empty() ? DataFolder::File("prefs.db") : file;
  // A file that is not a database is known by its first bytes, before SQLite complains about it.
  if (!Sql::LooksLikeDatabase(path) && !SetAside(s, path)) return false;
  if (Load(s, path)) return true;
  // Damage may show only while reading. The file is then moved and a new one loaded in its place,
  // unless this call already moved one, so there is at most one retry.
  if (Sql::LastErrorIsDamage(s.Db) && s.SetAside.empty() && SetAside(s, path) && Load(s, path)) return true;
  s.Db.Close();
  s.Values.clear();
  Log::Error("Player preferences " + path.string() + " are not available; changes are kept in memory only");
  return false;
}

const std::filesystem::path& PlayerPrefs::SetAsideFile() { return TheStore().SetAside; }

void PlayerPrefs::Close() {
  Store& s = TheStore();
  if (!s.Opened) return;
  Save();
  s.Db.Close();
  s.Opened = false;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
void PlayerPrefs::SetInt(std::string_view key, int64_t value) { Set(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, double value) { Set(key, value); }

// A value stored as another type counts as absent: after SetInt("level", 3), GetString("level",
// "none") returns "none".
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  const Value* v = Get(key);
  if (v)
    if (auto* s = std::get_if<std::string>(v)) return *s;
  return std::string(defaultValue);
}

int64_t PlayerPrefs::GetInt(std::string_view key, int64_t defaultValue) {
  const Value* v = Get(key);
  if (v)
    if (auto* i = std::get_if<int64_t>(v)) return *i;
  return defaultValue;
}

double PlayerPrefs::GetFloat(std::string_view key, double defaultValue) {
  const Value* v = Get(key);
  if (v)
    if (auto* d = std::get_if<double>(v)) return *d;
  return defaultValue;
}

bool PlayerPrefs::HasKey(std::string_view key) { return Get(key) != nullptr; }

void PlayerPrefs::DeleteKey(std::string_view key) {
  EnsureOpen();
  Store& s = TheStore();
  auto it = s.Values.find(key);
  if (it == s.Values.end()) return;
  s.Values.erase(it);
  std::string k(key);
  s.Dirty.erase(k);
  s.Deleted.insert(std::move(k));
}

void PlayerPrefs::DeleteAll() {
  EnsureOpen();
  Store& s = TheStore();
  s.Values.clear();
  s.Dirty.clear();
  s.Deleted.clear();
  // One table-wide delete replaces the per-key notes. A key set after this goes into Dirty and is
  // written after that delete, so it survives.
  s.DeleteAllPending = true;
}

bool PlayerPrefs::HasUnsavedChanges() {
  Store& s = TheStore();
  return s.DeleteAllPending || !s.Dirty.empty() || !s.Deleted.empty();
}

bool PlayerPrefs::Save() {
  Store& s = TheStore();
  // Without an open database the result is true if nothing is pending and false if changes exist
  // in memory only.
  if (!s.Opened || !s.Db.IsOpen() || !HasUnsavedChanges()) return s.Db.IsOpen() || !HasUnsavedChanges();
  Sql::Transaction tx(s.Db);
  // The early returns below leave the pending sets untouched, so a later Save tries the same
  // changes again.
  if (!tx.Active()) return false;
  if (s.DeleteAllPending && !s.Db.Exec("DELETE FROM prefs")) return false;
  {
    // The inner block ends the life of both statements before the commit.
    Sql::Statement del = s.Db.Prepare("DELETE FROM prefs WHERE key = ?1");
    for (const auto& key : s.Deleted) {
      del.Reset();
      if (!del.Bind(1, key).Run()) return false;
    }
    Sql::Statement put = s.Db.Prepare("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)");
    for (const auto& key : s.Dirty) {
      const Value& v = s.Values[key];
      put.Reset();
      // The kind is the variant's index (0 text, 1 integer, 2 float), which Load switches on.
      // Reordering the alternatives of Value would misread files already saved.
      put.Bind(1, key).Bind(2, static_cast<int64_t>(v.index()));
      if (auto* text = std::get_if<std::string>(&v)) put.Bind(3, *text);
      else if (auto* i = std::get_if<int64_t>(&v)) put.Bind(3, *i);
      else put.Bind(3, std::get<double>(v));
      if (!put.Run()) return false;
    }
  }
  if (!tx.Commit()) {
    Log::Error("Could not save player preferences: " + s.Db.LastError());
    return false;
  }
  s.Dirty.clear();
  s.Deleted.clear();
  s.DeleteAllPending = false;
  return true;
}

}  // namespace Engine
