#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "tests/support/test_support.h"

namespace {

using Engine::Log;
using Engine::LogLevel;

TEST(LogTest, MainThreadListenersGetOtherThreadsLinesThroughTheQueue) {
  Engine::MainThread::MarkCurrent();
  std::vector<std::string> mainLines;
  std::atomic<int> threadedCount{0};
  auto mainId = Log::AddListener([&](LogLevel, std::string_view text) {
    EXPECT_TRUE(Engine::MainThread::IsCurrent());
    mainLines.emplace_back(text);
  });
  auto threadedId = Log::AddThreadedListener([&](LogLevel, std::string_view) { ++threadedCount; });

  std::thread worker([] { Log::Warning("from worker"); });
  worker.join();
  EXPECT_EQ(threadedCount.load(), 1) << "threaded listeners run on the logging thread at once";
  EXPECT_TRUE(mainLines.empty()) << "main-thread listeners wait for the queue";
  Engine::MainThread::Drain();
  ASSERT_EQ(mainLines.size(), 1u);
  EXPECT_EQ(mainLines[0], "from worker");

  Log::RemoveListener(mainId);
  Log::RemoveListener(threadedId);
}

TEST(LogTest, ListenerThatLogsDoesNotRecurseOrDeadlock) {
  Engine::MainThread::MarkCurrent();
  int calls = 0;
  Log::ListenerId self = 0;
  self = Log::AddThreadedListener([&](LogLevel, std::string_view) {
    ++calls;
    Log::Error("listener logged");           // reaches the console only
    Log::RemoveListener(self + 1000);        // touching the list from inside is safe
  });
  Log::Info("one line");
  EXPECT_EQ(calls, 1);
  Log::RemoveListener(self);
  Log::Info("after removal");
  EXPECT_EQ(calls, 1);
}

TEST(LogTest, ThrowingListenerDoesNotStopOthers) {
  int seen = 0;
  auto a = Log::AddThreadedListener([](LogLevel, std::string_view) { throw std::runtime_error("boom"); });
  auto b = Log::AddThreadedListener([&](LogLevel, std::string_view) { ++seen; });
  Log::Info("x");
  EXPECT_EQ(seen, 1);
  Log::RemoveListener(a);
  Log::RemoveListener(b);
}

TEST(LogTest, ManyThreadsLogConcurrently) {
  std::atomic<int> count{0};
  auto id = Log::AddThreadedListener([&](LogLevel, std::string_view) { ++count; });
  Log::SetConsoleEnabled(false);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) Log::Info("line");
    });
  for (auto& t : threads) t.join();
  Log::SetConsoleEnabled(true);
  EXPECT_EQ(count.load(), 1600);
  Log::RemoveListener(id);
  Engine::MainThread::Drain();
}

}  // namespace
