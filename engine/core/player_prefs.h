#pragma once
// The player's key-value preferences: text, int and float values kept in
// memory and written to SQLite (prefs.db in the data folder) by Save(), in one
// transaction, so a crash in the middle of a write loses nothing that an
// earlier Save() wrote. The application saves on pause and on quit.
//
// A prefs.db that cannot be read (not a database, or damaged) is set aside,
// kept under a new name, and a fresh one is started in its place; the game
// then tells the player and restores the account through the device id.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

class PlayerPrefs {
 public:
  // Opens the store at `file` (default: the data folder's prefs.db) and loads it.
  static bool Open(const std::filesystem::path& file = {});
  // Where the last Open kept an unreadable file it set aside; empty when it did not.
  static const std::filesystem::path& SetAsideFile();
  static void Close();  // saves first

  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetInt(std::string_view key, int64_t value);
  static int64_t GetInt(std::string_view key, int64_t defaultValue = 0);
  static void SetFloat(std::string_view key, double value);
  static double GetFloat(std::string_view key, double defaultValue = 0);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes every change since the last save; false when the write failed
  // (the changes stay pending and the previous saved state is intact).
  static bool Save();
  static bool HasUnsavedChanges();
};

}  // namespace Engine
