#include "server/core/database_pool.h"

#include <sqlite3.h>

#include <chrono>

#include "engine/core/log.h"
#include "server/core/sqlite_mutexes.h"

namespace Server {
namespace {

// Requests in one group at most: enough to share a commit, few enough that
// the first in line is not kept waiting.
constexpr size_t kMaxGroup = 128;

}  // namespace

bool RunKept(Engine::Sql::Database& db, std::string_view sql) {
  auto statement = db.Prepare(sql);
  return statement.IsValid() && statement.Run();
}

DatabasePool::~DatabasePool() { Stop(); }

bool DatabasePool::Open(const std::string& path, int readers) {
  // SQLite's memory statistics take one process-wide lock on every
  // allocation, which all connections would queue on; its mutexes sleep at
  // once when contended. Both are set before SQLite starts; when something
  // else started it already, its defaults stay.
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return InstallSpinningSqliteMutexes();
  }();
  (void)configured;
  const bool opened = path.empty() ? writer_.OpenInMemory() : writer_.Open(path);
  if (!opened) return false;
  writer_.Exec("PRAGMA synchronous = NORMAL");
  writer_.KeepPreparedStatements(true);
  return OpenReaders(path, readers);
}

bool DatabasePool::OpenReaders(const std::string& path, int readers) {
  if (path.empty()) return true;
  if (!checkpointer_.IsOpen()) {
    if (!checkpointer_.Open(path)) return false;
    // The writer's commits no longer checkpoint (that would stall every
    // request queued behind it); the background thread does.
    writer_.Exec("PRAGMA wal_autocheckpoint = 0");
  }
  for (int i = 0; i < readers; ++i) {
    auto reader = std::make_unique<Reader>();
    if (!reader->Db.Open(path)) return false;
    reader->Db.KeepPreparedStatements(true);
    sqlite3_set_authorizer(reader->Db.Raw(), &DatabasePool::Authorize, reader.get());
    reader->Begin = reader->Db.Prepare("BEGIN");
    reader->Rollback = reader->Db.Prepare("ROLLBACK");
    if (!reader->Begin.IsValid() || !reader->Rollback.IsValid()) return false;
    freeReaders_.push_back(reader.get());
    readers_.push_back(std::move(reader));
  }
  return true;
}

// Set while a reader's attempt runs on this thread and has tried to write.
static thread_local bool tReadAttemptWantedWrite = false;

bool DatabasePool::ReadAttemptWantedWrite() { return tReadAttemptWantedWrite; }

// Readers may read and open read transactions; anything else marks the
// request as one for the writer.
int DatabasePool::Authorize(void* data, int action, const char*, const char*, const char*, const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    default:
      static_cast<Reader*>(data)->WantedWrite = true;
      tReadAttemptWantedWrite = true;
      return SQLITE_DENY;
  }
}

void DatabasePool::Start(std::function<void(bool)> afterGroup, std::function<void(Engine::Sql::Database&)> maintenance) {
  afterGroup_ = std::move(afterGroup);
  maintenance_ = std::move(maintenance);
  stopping_ = false;
  writerThread_ = std::thread([this] { WriterLoop(); });
  if (checkpointer_.IsOpen()) {
    checkpointThread_ = std::thread([this] {
      std::unique_lock lock(jobsMutex_);
      while (!stopping_) {
        checkpointWake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_; });
        if (stopping_) break;
        lock.unlock();
        checkpointer_.Exec("PRAGMA wal_checkpoint(PASSIVE)");
        lock.lock();
      }
    });
  }
}

void DatabasePool::Stop() {
  {
    std::lock_guard lock(jobsMutex_);
    if (!writerThread_.joinable()) return;
    stopping_ = true;
  }
  jobsChanged_.notify_all();
  checkpointWake_.notify_all();
  writerThread_.join();
  if (checkpointThread_.joinable()) checkpointThread_.join();
  // What is left in the log is folded in on close by the last connection.
}

DatabasePool::ReadOutcome DatabasePool::Read(const std::function<void(Engine::Sql::Database&)>& work) {
  Reader* reader = nullptr;
  {
    std::unique_lock lock(readersMutex_);
    readerFree_.wait(lock, [this] { return !freeReaders_.empty(); });
    reader = freeReaders_.back();
    freeReaders_.pop_back();
  }
  reader->WantedWrite = false;
  tReadAttemptWantedWrite = false;
  ReadOutcome outcome = ReadOutcome::Failed;
  reader->Begin.Reset();
  if (reader->Begin.Run()) {
    work(reader->Db);
    tReadAttemptWantedWrite = false;
    // Nothing to keep: a reader writes nothing.
    reader->Rollback.Reset();
    reader->Rollback.Run();
    outcome = reader->WantedWrite ? ReadOutcome::NeedsWriter : ReadOutcome::Done;
  }
  {
    std::lock_guard lock(readersMutex_);
    freeReaders_.push_back(reader);
  }
  readerFree_.notify_one();
  return outcome;
}

DatabasePool::WriteOutcome DatabasePool::RunInPlace(const std::function<bool(Engine::Sql::Database&)>& work) {
  WriteOutcome outcome;
  RunKept(writer_, "SAVEPOINT request");
  outcome.Kept = work(writer_);
  if (!outcome.Kept) RunKept(writer_, "ROLLBACK TO request");
  RunKept(writer_, "RELEASE request");
  outcome.Committed = true;  // by the group around it
  return outcome;
}

DatabasePool::WriteOutcome DatabasePool::Write(const std::function<bool(Engine::Sql::Database&)>& work) {
  if (std::this_thread::get_id() == writerId_) return RunInPlace(work);
  Job job;
  job.Work = &work;
  std::unique_lock lock(jobsMutex_);
  if (!writerThread_.joinable() || stopping_) return job.Outcome;
  jobs_.push_back(&job);
  jobsChanged_.notify_one();
  jobsDone_.wait(lock, [&] { return job.Done; });
  return job.Outcome;
}

void DatabasePool::WriterLoop() {
  writerId_ = std::this_thread::get_id();
  std::vector<Job*> group;
  while (true) {
    {
      std::unique_lock lock(jobsMutex_);
      jobsChanged_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty() && stopping_) break;
      while (!jobs_.empty() && group.size() < kMaxGroup) {
        group.push_back(jobs_.front());
        jobs_.pop_front();
      }
    }
    bool committed = false;
    if (writer_.Begin()) {
      for (Job* job : group) {
        try {
          job->Outcome = RunInPlace(*job->Work);
        } catch (const std::exception& e) {
          Engine::Log::ErrorF("Server: a write threw: {}", e.what());
          RunKept(writer_, "ROLLBACK TO request");
          RunKept(writer_, "RELEASE request");
          job->Outcome.Kept = false;
        }
      }
      if (maintenance_) {
        RunKept(writer_, "SAVEPOINT maintenance");
        maintenance_(writer_);
        RunKept(writer_, "RELEASE maintenance");
      }
      committed = writer_.Commit();
      if (!committed) {
        Engine::Log::ErrorF("Server: a group commit failed: {}", writer_.LastError());
        writer_.Rollback();
      }
    }
    if (afterGroup_) afterGroup_(committed);
    {
      std::lock_guard lock(jobsMutex_);
      for (Job* job : group) {
        job->Outcome.Committed = committed;
        job->Done = true;
      }
    }
    jobsDone_.notify_all();
    group.clear();
  }
  writerId_ = std::thread::id{};
}

}  // namespace Server
