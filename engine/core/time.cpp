/*
 * Advances the static frame clock: a negative step counts as zero, and the time scale affects only
 * deltaTime_ and time_.
 */
#include "engine/core/time.h"

namespace Engine {

void Time::Advance(float unscaledDelta) {
  if (unscaledDelta < 0) unscaledDelta = 0;
  unscaledDeltaTime_ = unscaledDelta;
  deltaTime_ = unscaledDelta * timeScale_;
  unscaledTime_ += unscaledDelta;
  time_ += deltaTime_;
  ++frameCount_;
}

void Time::Reset() {
  deltaTime_ = unscaledDeltaTime_ = 0;
  timeScale_ = 1;
  time_ = unscaledTime_ = 0;
  frameCount_ = 0;
}

}  // namespace Engine
