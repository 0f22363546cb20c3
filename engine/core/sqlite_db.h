#pragma once
// A thin RAII layer over SQLite: a connection and prepared statements with
// bound parameters (values never become SQL text).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine::Sql {

struct StatementCache;

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql);
  Statement(Statement&& o) noexcept;
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  ~Statement();

  bool IsValid() const { return stmt_ != nullptr; }
  // Parameters are 1-based, as in SQLite.
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, int64_t value);
  Statement& Bind(int index, double value);
  Statement& BindBlob(int index, const void* data, size_t size);
  Statement& BindNull(int index);

  // True while a row is available; false at the end or on error (see Failed()).
  bool Step();
  // Runs to completion; false on error.
  bool Run();
  void Reset();
  bool Failed() const { return failed_; }

  int64_t Int(int column) const;
  double Double(int column) const;
  std::string Text(int column) const;
  // The text without a copy: valid until the next Step(), Reset() or
  // another accessor's call on the same column.
  std::string_view TextView(int column) const;
  std::vector<uint8_t> Blob(int column) const;
  bool IsNull(int column) const;

 private:
  friend class Database;
  Statement(sqlite3* db, sqlite3_stmt* stmt, std::shared_ptr<StatementCache> home, std::string sql);
  void Release();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
  // Set when the statement goes back to its connection's cache instead of
  // being finalized.
  std::shared_ptr<StatementCache> home_;
  std::string sql_;
};

class Database {
 public:
  Database() = default;
  Database(Database&& o) noexcept;
  Database& operator=(Database&& o) noexcept;
  Database(const Database&) = delete;
  ~Database();

  // Opens (creating) the file; WAL journal, foreign keys on, a busy timeout.
  bool Open(const std::string& path);
  bool OpenInMemory();
  void Close();
  bool IsOpen() const { return db_ != nullptr; }

  // Keeps statements prepared on this connection and hands them out again for
  // the same SQL text (reset, bindings cleared), for connections that run the
  // same few statements all day.
  void KeepPreparedStatements(bool keep);

  // Runs statements with no parameters (schema, pragmas).
  bool Exec(std::string_view sql);
  Statement Prepare(std::string_view sql);
  int64_t LastInsertId() const;
  int Changes() const;
  std::string LastError() const;

  bool Begin() { return Exec("BEGIN IMMEDIATE"); }
  bool Commit() { return Exec("COMMIT"); }
  void Rollback() { Exec("ROLLBACK"); }

  sqlite3* Raw() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::shared_ptr<StatementCache> cache_;
};

// Commits when Commit() was called, rolls back otherwise.
class Transaction {
 public:
  explicit Transaction(Database& db) : db_(db), active_(db.Begin()) {}
  ~Transaction() {
    if (active_) db_.Rollback();
  }
  bool Active() const { return active_; }
  bool Commit() {
    if (!active_) return false;
    active_ = false;
    return db_.Commit();
  }

 private:
  Database& db_;
  bool active_;
};

}  // namespace Engine::Sql
