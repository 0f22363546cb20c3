// The server's replacement for SQLite's mutexes: each kind SQLite asks for
// must exclude, nest or be shared exactly as SQLite's own.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>
#include <vector>

#include "server/core/sqlite_mutexes.h"

namespace {

// Drives the installed mutexes through SQLite's public calls, so each check sees what SQLite
// itself would get. The fixture installs the replacement before sqlite3_initialize, because SQLite
// accepts other mutex methods only while it is not started; a refused install skips the test. The
// tests go from single mutexes, probed from a second thread, to one in-memory connection that
// several threads write through.
class SqliteMutexesTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test runs in its own process under CTest; run by hand after
    // another test, SQLite may have started already.
    if (!Server::InstallSpinningSqliteMutexes()) GTEST_SKIP() << "SQLite had started in this process";
    ASSERT_EQ(sqlite3_initialize(), SQLITE_OK);
  }
};

TEST_F(SqliteMutexesTest, AFastMutexExcludesOtherThreads) {
  sqlite3_mutex* m = sqlite3_mutex_alloc(SQLITE_MUTEX_FAST);
  ASSERT_NE(m, nullptr);
  int64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100'000; ++i) {
        sqlite3_mutex_enter(m);
        // A plain integer, so only the mutex keeps increments from being lost: 8 threads of
        // 100,000 rounds must give exactly 800,000.
        ++counter;
        sqlite3_mutex_leave(m);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 800'000);

  sqlite3_mutex_enter(m);
  int tried = SQLITE_OK;
  // Tried from another thread, since a fast mutex must not be entered again by its holder. The
  // join comes before the read of tried.
  std::thread([&] { tried = sqlite3_mutex_try(m); }).join();
  EXPECT_EQ(tried, SQLITE_BUSY);
  sqlite3_mutex_leave(m);
  sqlite3_mutex_free(m);
}

TEST_F(SqliteMutexesTest, ARecursiveMutexNestsInItsThread) {
  sqlite3_mutex* m = sqlite3_mutex_alloc(SQLITE_MUTEX_RECURSIVE);
  ASSERT_NE(m, nullptr);
  sqlite3_mutex_enter(m);
  EXPECT_EQ(sqlite3_mutex_try(m), SQLITE_OK);
  int tried = SQLITE_OK;
  std::thread([&] { tried = sqlite3_mutex_try(m); }).join();
  EXPECT_EQ(tried, SQLITE_BUSY);
  // The enter and the successful try each count as one hold, so two leaves are needed before
  // another thread can get in.
  sqlite3_mutex_leave(m);
  sqlite3_mutex_leave(m);
  std::thread([&] {
    tried = sqlite3_mutex_try(m);
    if (tried == SQLITE_OK) sqlite3_mutex_leave(m);
  }).join();
  EXPECT_EQ(tried, SQLITE_OK);
  sqlite3_mutex_free(m);
}

TEST_F(SqliteMutexesTest, StaticMutexesAreOnePerNumberAndNeverFreed) {
  for (int kind = SQLITE_MUTEX_STATIC_MAIN; kind <= SQLITE_MUTEX_STATIC_VFS3; ++kind) {
    sqlite3_mutex* a = sqlite3_mutex_alloc(kind);
    ASSERT_NE(a, nullptr) << kind;
    EXPECT_EQ(sqlite3_mutex_alloc(kind), a) << kind;
    sqlite3_mutex_free(a);  // a no-op for a static one
    sqlite3_mutex_enter(a);
    sqlite3_mutex_leave(a);
  }
  EXPECT_NE(sqlite3_mutex_alloc(SQLITE_MUTEX_STATIC_MAIN), sqlite3_mutex_alloc(SQLITE_MUTEX_STATIC_MEM));
}

TEST_F(SqliteMutexesTest, ADatabaseSharedByThreadsCountsEveryWrite) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE c (n INTEGER); INSERT INTO c VALUES (0);", nullptr, nullptr, nullptr), SQLITE_OK);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([db] {
      // Results are not looked at here: an update that failed or was lost shows later as a total
      // below 4 * 500 = 2000.
      for (int i = 0; i < 500; ++i) sqlite3_exec(db, "UPDATE c SET n = n + 1", nullptr, nullptr, nullptr);
    });
  }
  for (auto& t : threads) t.join();
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT n FROM c", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 2000);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

}  // namespace
