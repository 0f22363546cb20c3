#pragma once
// The server's database connections: readers that run read-only requests in
// parallel (WAL lets them), and one writer thread that runs every request
// that writes, committing several requests' work together (group commit).
// A write is acknowledged only after the commit that holds it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/sqlite_db.h"

namespace Server {

// Runs one fixed statement without parameters (a savepoint, a release)
// through the connection's kept statements: handlers run these on every
// request, and parsing them each time costs more than the work around them.
bool RunKept(Engine::Sql::Database& db, std::string_view sql);

class DatabasePool {
 public:
  DatabasePool() = default;
  ~DatabasePool();
  DatabasePool(const DatabasePool&) = delete;
  DatabasePool& operator=(const DatabasePool&) = delete;

  // `path` empty: one in-memory connection, which the writer thread serves
  // for reads too. Migrations run on Writer() before Start().
  bool Open(const std::string& path, int readers);
  // Readers added after the schema is in place (none for an in-memory database).
  bool OpenReaders(const std::string& path, int readers);
  Engine::Sql::Database& Writer() { return writer_; }
  // Starts the writer thread; `afterGroup(committed)` runs on it after each
  // group, `maintenance` inside each group after its requests (both may be empty).
  void Start(std::function<void(bool committed)> afterGroup, std::function<void(Engine::Sql::Database&)> maintenance);
  // Finishes queued writes and stops the writer. Safe to call twice.
  void Stop();

  enum class ReadOutcome { Done, NeedsWriter, Failed };
  // Runs `work` in one read transaction on a free reader. NeedsWriter when
  // it tried to write (nothing was written; run it again through Write).
  ReadOutcome Read(const std::function<void(Engine::Sql::Database&)>& work);
  // True inside Read's `work` once it tried to write: this attempt is
  // dropped and the request runs again on the writer, so what it decided
  // (a refusal, say) is not the request's outcome.
  static bool ReadAttemptWantedWrite();
  bool HasReaders() const { return !readers_.empty(); }

  struct WriteOutcome {
    bool Kept = false;       // `work` returned true (else its writes were rolled back)
    bool Committed = false;  // the group holding it was committed
  };
  // Runs `work` on the writer inside the next group; returns after that
  // group's commit. Called from the writer thread itself, it runs in place.
  WriteOutcome Write(const std::function<bool(Engine::Sql::Database&)>& work);

 private:
  struct Reader {
    Engine::Sql::Database Db;
    // Kept prepared: every read request opens and ends a transaction.
    Engine::Sql::Statement Begin;
    Engine::Sql::Statement Rollback;
    bool WantedWrite = false;
  };
  struct Job {
    const std::function<bool(Engine::Sql::Database&)>* Work = nullptr;
    WriteOutcome Outcome;
    bool Done = false;
  };

  static int Authorize(void* reader, int action, const char*, const char*, const char*, const char*);
  void WriterLoop();
  WriteOutcome RunInPlace(const std::function<bool(Engine::Sql::Database&)>& work);

  Engine::Sql::Database writer_;
  std::vector<std::unique_ptr<Reader>> readers_;
  std::mutex readersMutex_;
  std::condition_variable readerFree_;
  std::vector<Reader*> freeReaders_;

  std::mutex jobsMutex_;
  std::condition_variable jobsChanged_;
  std::condition_variable jobsDone_;
  std::deque<Job*> jobs_;
  bool stopping_ = false;
  std::thread writerThread_;
  // Checkpoints the log in the background, so the writer never waits on one.
  Engine::Sql::Database checkpointer_;
  std::thread checkpointThread_;
  std::condition_variable checkpointWake_;
  std::atomic<std::thread::id> writerId_{};
  std::function<void(bool)> afterGroup_;
  std::function<void(Engine::Sql::Database&)> maintenance_;
};

}  // namespace Server
