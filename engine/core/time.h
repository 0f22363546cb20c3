#pragma once
// Frame time. The application loop advances it once per frame; tests step it
// with a fixed frame time, so nothing here reads a wall clock.
#include <cstdint>

namespace Engine {

class Time {
 public:
  static float DeltaTime() { return deltaTime_; }            // scaled, seconds
  static float UnscaledDeltaTime() { return unscaledDeltaTime_; }
  static float TimeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  static double TimeSinceStart() { return time_; }           // scaled seconds since start
  static double UnscaledTime() { return unscaledTime_; }     // real seconds since start
  static int64_t FrameCount() { return frameCount_; }

  // The application loop's step; tests may call it directly.
  static void Advance(float unscaledDelta);
  static void Reset();

 private:
  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline float timeScale_ = 1;
  static inline double time_ = 0;
  static inline double unscaledTime_ = 0;
  static inline int64_t frameCount_ = 0;
};

}  // namespace Engine
