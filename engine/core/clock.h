#pragma once
// Wall clocks (UTC and local) behind an injectable interface, so tests set the
// date, the hour and the time zone. Frame time lives in Engine::Time.
#include <atomic>
#include <memory>
#include <string>

namespace Engine {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double UtcNowSeconds() const = 0;             // Unix seconds with the fraction
  virtual int UtcOffsetSeconds(double utcSeconds) const = 0;  // local minus UTC at that moment
  virtual std::string TimeZoneId() const = 0;
  // Called by the application loop with each frame's real duration.
  virtual void OnFrame(double /*unscaledDelta*/) {}

  // The clock in use (the system clock unless a test installed another).
  static Clock& Current();
  static void Install(std::shared_ptr<Clock> clock);
  static void UseSystemClock();

  static double UtcNow() { return Current().UtcNowSeconds(); }
  static double LocalNow() {
    const double utc = UtcNow();
    return utc + Current().UtcOffsetSeconds(utc);
  }
};

class SystemClock final : public Clock {
 public:
  double UtcNowSeconds() const override;
  int UtcOffsetSeconds(double utcSeconds) const override;
  std::string TimeZoneId() const override;
};

// A settable clock. With FollowFrames on, each frame advances it by the frame's
// duration, so fake frame time and the wall clock agree in headless runs.
// The main thread sets and advances it; any thread may read the time (a test's
// in-process backend reads the same clock as the game).
class FakeClock final : public Clock {
 public:
  explicit FakeClock(double utcSeconds = 1767225600.0 /* 2026-01-01 00:00 UTC */) : now_(utcSeconds) {}
  double UtcNowSeconds() const override { return now_.load(std::memory_order_relaxed); }
  int UtcOffsetSeconds(double) const override { return offset_; }
  std::string TimeZoneId() const override { return zone_; }
  void OnFrame(double unscaledDelta) override {
    if (followFrames_) Advance(unscaledDelta);
  }

  void Set(double utcSeconds) { now_.store(utcSeconds, std::memory_order_relaxed); }
  void Advance(double seconds) { Set(UtcNowSeconds() + seconds); }
  void SetTimeZone(std::string id, int offsetSeconds) {
    zone_ = std::move(id);
    offset_ = offsetSeconds;
  }
  void SetFollowFrames(bool follow) { followFrames_ = follow; }

 private:
  std::atomic<double> now_;
  int offset_ = 0;
  std::string zone_ = "UTC";
  bool followFrames_ = true;
};

}  // namespace Engine
