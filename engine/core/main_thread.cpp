/*
 * Holds the action queue and the count of background work, both guarded by one mutex. Other
 * threads call Post and EndWork, which wake a thread blocked in WaitForWorkOrPost; the main thread
 * then calls Drain to run what arrived.
 */
#include "engine/core/main_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {
namespace {

struct Queue {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<std::function<void()>> Pending;
  std::vector<std::function<void()>> Running;  // swapped with Pending, keeps capacity
  int Work = 0;
  // Until MarkCurrent is called, the main thread is whichever thread first touched the queue.
  std::thread::id Main = std::this_thread::get_id();
};

Queue& TheQueue() {
  static Queue q;
  return q;
}

}  // namespace

void MainThread::MarkCurrent() {
  std::lock_guard lock(TheQueue().Mutex);
  TheQueue().Main = std::this_thread::get_id();
}

bool MainThread::IsCurrent() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.Mutex);
  return q.Main == std::this_thread::get_id();
}

void MainThread::Post(std::function<void()> action) {
  Queue& q = TheQueue();
  {
    std::lock_guard lock(q.Mutex);
    q.Pending.push_back(std::move(action));
  }
  q.Changed.notify_all();
}

void MainThread::Drain() {
  Queue& q = TheQueue();
  for (;;) {
    {
      std::lock_guard lock(q.Mutex);
      if (q.Pending.empty()) return;
      // Taking the whole batch lets the actions run without the lock, so they can call Post
      // themselves. What they add goes to Pending and is run by the next turn of the loop, after
      // this batch.
      q.Running.swap(q.Pending);
    }
    for (auto& action : q.Running) action();
    q.Running.clear();
  }
}

void MainThread::BeginWork() {
  std::lock_guard lock(TheQueue().Mutex);
  ++TheQueue().Work;
}

// Each call must pair with one BeginWork, or the count never returns to zero. A result should be
// posted before this call, so that a waiter seeing zero work also finds the result.
void MainThread::EndWork() {
  Queue& q = TheQueue();
  {
    std::lock_guard lock(q.Mutex);
    --q.Work;
  }
  q.Changed.notify_all();
}

int MainThread::PendingWork() {
  std::lock_guard lock(TheQueue().Mutex);
  return TheQueue().Work;
}

bool MainThread::WaitForWorkOrPost(double maxSeconds) {
  Queue& q = TheQueue();
  std::unique_lock lock(q.Mutex);
  // The condition is tested before sleeping, so with no work pending this returns true at once.
  // False means the time ran out with work still open and nothing posted; posted actions are left
  // for Drain.
  return q.Changed.wait_for(lock, std::chrono::duration<double>(maxSeconds),
                            [&] { return q.Work == 0 || !q.Pending.empty(); });
}

}  // namespace Engine
