/*
 * Wraps SQLite connections and prepared statements so that handles are released by destructors.
 * Prepare hands out a Statement, which is bound, stepped and read. When the connection keeps
 * statements, a released one goes back to a cache shared through a shared_ptr and is reused for
 * the same SQL text; otherwise it is finalized. Errors are logged and show up as false results or
 * Failed(), and calls on a Statement without a handle do nothing or return empty values.
 */
#include "engine/core/sqlite_db.h"

#include <sqlite3.h>

#include <unordered_map>
#include <utility>

#include "engine/core/log.h"

namespace Engine::Sql {

// Idle holds only statements that nobody is using, keyed by SQL text. Each key has a list because
// several statements with the same text may be out at once and all come back.
struct StatementCache {
  bool Open = true;
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>> Idle;

  void FinalizeAll() {
    for (auto& [sql, list] : Idle)
      for (sqlite3_stmt* st : list) sqlite3_finalize(st);
    Idle.clear();
  }
};

namespace {

// A statement refused by a connection's authorizer is that authorizer's
// business (it notes why); anything else is a fault worth a line.
void LogFailure(sqlite3* db, const char* what) {
  if (sqlite3_errcode(db) == SQLITE_AUTH) return;
  Log::Error(std::string(what) + sqlite3_errmsg(db));
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
    LogFailure(db, "SQL prepare failed: ");
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    failed_ = true;
  }
}

// A null stmt marks the result as failed; a null home means Release finalizes instead of caching.
Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, std::shared_ptr<StatementCache> home, std::string sql)
    : db_(db), stmt_(stmt), failed_(stmt == nullptr), home_(std::move(home)), sql_(std::move(sql)) {}

Statement::Statement(Statement&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)),
      stmt_(std::exchange(o.stmt_, nullptr)),
      failed_(o.failed_),
      home_(std::move(o.home_)),
      sql_(std::move(o.sql_)) {}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    // Must come before the members are overwritten, because the old handle goes back under the old
    // home_ and sql_.
    Release();
    db_ = std::exchange(o.db_, nullptr);
    stmt_ = std::exchange(o.stmt_, nullptr);
    failed_ = o.failed_;
    home_ = std::move(o.home_);
    sql_ = std::move(o.sql_);
  }
  return *this;
}

Statement::~Statement() { Release(); }

// The reset ends the running query, and clearing the bindings keeps old values from reaching the
// next user of the cached handle. Once Open is false the statement finalizes itself.
void Statement::Release() {
  if (!stmt_) return;
  if (home_ && home_->Open) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    home_->Idle[sql_].push_back(stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
  home_.reset();
}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away after the
  // call. A view with a null data pointer binds NULL.
  if (stmt_) sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}
Statement& Statement::Bind(int index, int64_t value) {
  if (stmt_) sqlite3_bind_int64(stmt_, index, value);
  return *this;
}
Statement& Statement::Bind(int index, double value) {
  if (stmt_) sqlite3_bind_double(stmt_, index, value);
  return *this;
}
Statement& Statement::BindBlob(int index, const void* data, size_t size) {
  if (stmt_) sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT);
  return *this;
}
Statement& Statement::BindNull(int index) {
  if (stmt_) sqlite3_bind_null(stmt_, index);
  return *this;
}

// The end of the rows and an error both return false; only an error sets failed_.
bool Statement::Step() {
  if (!stmt_) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    failed_ = true;
    LogFailure(db_, "SQL step failed: ");
  }
  return false;
}

bool Statement::Run() {
  while (Step()) {
  }
  // SQL holding only a comment prepares without error to a null handle, so failed_ alone would not
  // show that nothing ran.
  return !failed_ && stmt_;
}

void Statement::Reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  // sqlite3_reset alone keeps the bound values; after this call parameters read as NULL until
  // bound again.
  sqlite3_clear_bindings(stmt_);
  failed_ = false;
}

int64_t Statement::Int(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }
double Statement::Double(int column) const { return stmt_ ? sqlite3_column_double(stmt_, column) : 0; }
std::string Statement::Text(int column) const {
  if (!stmt_) return {};
  const auto* p = sqlite3_column_text(stmt_, column);
  // Asked for after the text, because fetching the text may convert the value and change its byte
  // count.
  const int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}
std::string_view Statement::TextView(int column) const {
  if (!stmt_) return {};
  const auto* p = sqlite3_column_text(stmt_, column);
  const int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string_view();
}
// A zero-length blob and NULL both give an empty vector; IsNull tells them apart.
std::vector<uint8_t> Statement::Blob(int column) const {
  if (!stmt_) return {};
  const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
  const int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}
bool Statement::IsNull(int column) const { return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

Database::Database(Database&& o) noexcept : db_(std::exchange(o.db_, nullptr)), cache_(std::move(o.cache_)) {}
Database& Database::operator=(Database&& o) noexcept {
  if (this != &o) {
    Close();
    db_ = std::exchange(o.db_, nullptr);
    cache_ = std::move(o.cache_);
  }
  return *this;
}

void Database::KeepPreparedStatements(bool keep) {
  if (keep && !cache_) cache_ = std::make_shared<StatementCache>();
  if (!keep && cache_) {
    // Statements still in use hold the cache through home_; with Open false they finalize
    // themselves instead of returning to it.
    cache_->Open = false;
    cache_->FinalizeAll();
    cache_.reset();
  }
}
Database::~Database() { Close(); }

bool Database::Open(const std::string& path) {
  Close();
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    // SQLite can return a handle even when opening fails. It carries the message, so it is closed
    // only after that is read.
    Log::Error("Could not open database " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, 5000);
  return Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=NORMAL") && Exec("PRAGMA foreign_keys=ON");
}

bool Database::OpenInMemory() {
  Close();
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
    Close();
    return false;
  }
  return Exec("PRAGMA foreign_keys=ON");
}

// Idle statements are finalized first. sqlite3_close_v2 then lets the connection linger until
// Statements still in use are finalized.
void Database::Close() {
  KeepPreparedStatements(false);
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Database::Exec(std::string_view sql) {
  if (!db_) return false;
  char* error = nullptr;
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    if (sqlite3_errcode(db_) != SQLITE_AUTH) Log::Error(std::string("SQL failed: ") + (error ? error : "unknown error"));
    sqlite3_free(error);
    return false;
  }
  return true;
}

Statement Database::Prepare(std::string_view sql) {
  if (!cache_ || !db_) return Statement(db_, sql);
  std::string key(sql);
  if (auto it = cache_->Idle.find(key); it != cache_->Idle.end() && !it->second.empty()) {
    // Taken out of the list, so two live Statements with the same SQL never share a handle. If
    // both are released, the list holds two.
    sqlite3_stmt* st = it->second.back();
    it->second.pop_back();
    return Statement(db_, st, cache_, std::move(key));
  }
  sqlite3_stmt* st = nullptr;
  // The persistent flag tells SQLite that the handle will be kept for a long time.
  if (sqlite3_prepare_v3(db_, key.data(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
      SQLITE_OK) {
    LogFailure(db_, "SQL prepare failed: ");
    if (st) sqlite3_finalize(st);
    return Statement(db_, nullptr, nullptr, {});
  }
  return Statement(db_, st, cache_, std::move(key));
}
int64_t Database::LastInsertId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }
int Database::Changes() const { return db_ ? sqlite3_changes(db_) : 0; }
std::string Database::LastError() const { return db_ ? sqlite3_errmsg(db_) : "not open"; }

}  // namespace Engine::Sql
