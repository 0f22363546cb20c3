#pragma once
// The main thread and the queue through which background threads (HTTP
// client, threaded log listeners, the in-process server) hand results to it.
#include <functional>

namespace Engine {

class MainThread {
 public:
  // Marks the calling thread as the main thread (the app does this at start).
  static void MarkCurrent();
  static bool IsCurrent();

  // Thread-safe: runs `action` on the main thread at the next Drain().
  static void Post(std::function<void()> action);
  // Main thread: runs every queued action, including ones queued meanwhile.
  static void Drain();

  // Background work in flight (HTTP requests). A deterministic frame loop waits
  // for it so that fake time cannot run ahead of real replies.
  static void BeginWork();
  static void EndWork();
  static int PendingWork();
  // Blocks until no work is pending or something was posted, at most `maxSeconds` of real time.
  // Returns true when it returned because work finished or a post arrived.
  static bool WaitForWorkOrPost(double maxSeconds);
};

}  // namespace Engine
