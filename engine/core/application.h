#pragma once
// The app loop. One frame:
//   1. time advances; the main-thread queue is drained; input systems poll
//   2. pending Start hooks, then the game's frame step
//   3. components that asked for Update
//   4. routines
//   5. tween systems
//   6. deferred destroys, then a pending scene load
//   7. layout and render systems
// Headless tests step frames with a fixed frame time; a window runs on real
// time. With a fixed step the loop waits for background work (HTTP requests)
// before advancing time, so fake time never runs ahead of a real reply.
#include <cstdint>
#include <functional>

namespace Engine {

enum class FramePhase { Input, Tweens, Render };

struct AppConfig {
  bool FixedStep = true;
  float FixedDeltaSeconds = 1.0f / 60.0f;
  // Fixed step only: longest real wait for in-flight background work per frame.
  double MaxBackgroundWaitSeconds = 5.0;
  bool WaitForBackgroundWork = true;
  // Real-time mode without vsync: frames per second to aim for (0: unlimited).
  int TargetFrameRate = 60;
  // Real-time mode: the longest frame step (a stall is not one huge step).
  float MaxDeltaSeconds = 1.0f / 3.0f;
};

class Application {
 public:
  using FrameFunction = std::function<void(float dt)>;

  static void Configure(const AppConfig& config);
  static const AppConfig& Config();

  static void SetGameStep(FrameFunction step);
  // Systems of the engine layers (input polling, tweens, layout, rendering).
  static void AddSystem(FramePhase phase, FrameFunction system);
  static void ClearSystems();

  // Runs one frame.
  static void Step();
  // Runs up to `count` frames; false when a quit ended them early.
  static bool RunFrames(int64_t count);
  // Runs until quit is requested.
  static void Run();

  static void Pause(bool paused);
  static bool IsPaused();
  // Sends the quit notification, saves preferences and ends Run().
  static void Quit();
  static bool QuitRequested();
  // Clears the quit flag (tests that run several sessions in one process).
  static void ResetQuit();
};

}  // namespace Engine
