/*
 * Drives frames from process-wide state held in one AppState. Step first settles the frame's
 * length, fixed or measured, then runs the registered systems, the game step and the scene work in
 * a set order. The loops test the quit flag between frames, so a frame in which Quit is called
 * still runs to its end.
 */
#include "engine/core/application.h"

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/main_thread.h"
#include "engine/core/player_prefs.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace Engine {
namespace {

struct AppState {
  AppConfig Config;
  Application::FrameFunction GameStep;
  std::vector<Application::FrameFunction> Systems[3];
  bool Paused = false;
  bool QuitRequested = false;
  bool QuitSent = false;
  std::chrono::steady_clock::time_point LastFrame{};
  bool HasLastFrame = false;
};

AppState& State() {
  static AppState s;
  return s;
}

void RunSystems(FramePhase phase, float dt) {
  // The phase's number is the index, so Systems needs a slot for each FramePhase value. A system
  // must not add or clear systems of its own phase while running, as that would invalidate this
  // loop.
  for (auto& system : State().Systems[static_cast<int>(phase)]) system(dt);
}

float NextDelta() {
  AppState& s = State();
  if (s.Config.FixedStep) {
    if (s.Config.WaitForBackgroundWork && MainThread::PendingWork() > 0)
      MainThread::WaitForWorkOrPost(s.Config.MaxBackgroundWaitSeconds);
    // However long the wait above took, the frame still counts as the same fixed delta.
    return s.Config.FixedDeltaSeconds;
  }
  const auto now = std::chrono::steady_clock::now();
  // With no earlier frame to measure from, the first one lasts 0 seconds.
  if (!s.HasLastFrame) {
    s.HasLastFrame = true;
    s.LastFrame = now;
    return 0;
  }
  if (s.Config.TargetFrameRate > 0) {
    const auto frame = std::chrono::duration<double>(1.0 / s.Config.TargetFrameRate);
    const auto due = s.LastFrame + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
    if (now < due) std::this_thread::sleep_until(due);
  }
  // Read again so the delta includes the sleep: at 60 frames per second, 10 ms of work leaves
  // about 6.7 ms to sleep and a delta near 16.7 ms.
  const auto after = std::chrono::steady_clock::now();
  float dt = std::chrono::duration<float>(after - s.LastFrame).count();
  s.LastFrame = after;
  // LastFrame has already moved on, so time above the cap is dropped: with a cap of 1/3, a
  // 2-second stall counts as 1/3 and is not caught up later.
  return dt > s.Config.MaxDeltaSeconds ? s.Config.MaxDeltaSeconds : dt;
}

}  // namespace

void Application::Configure(const AppConfig& config) {
  State().Config = config;
  State().HasLastFrame = false;
}
const AppConfig& Application::Config() { return State().Config; }

void Application::SetGameStep(FrameFunction step) { State().GameStep = std::move(step); }
void Application::AddSystem(FramePhase phase, FrameFunction system) {
  State().Systems[static_cast<int>(phase)].push_back(std::move(system));
}
void Application::ClearSystems() {
  for (auto& list : State().Systems) list.clear();
  State().GameStep = nullptr;
}

void Application::Step() {
  AppState& s = State();
  const float unscaled = NextDelta();
  Time::Advance(unscaled);
  Clock::Current().OnFrame(unscaled);
  const float dt = Time::DeltaTime();

  MainThread::Drain();
  RunSystems(FramePhase::Input, dt);
  Scene::RunPendingStarts();
  if (s.GameStep) s.GameStep(dt);
  Scene::UpdateComponents(dt);
  Routines::Tick();
  RunSystems(FramePhase::Tweens, dt);
  Scene::FlushDestroys();
  Scene::RunPendingLoad();
  RunSystems(FramePhase::Render, dt);
}

bool Application::RunFrames(int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    if (State().QuitRequested) return false;
    Step();
  }
  return !State().QuitRequested;
}

void Application::Run() {
  while (!State().QuitRequested) Step();
}

void Application::Pause(bool paused) {
  AppState& s = State();
  if (s.Paused == paused) return;
  s.Paused = paused;
  Scene::BroadcastApplicationPause(paused);
  if (paused) PlayerPrefs::Save();
}

bool Application::IsPaused() { return State().Paused; }

void Application::Quit() {
  AppState& s = State();
  if (s.QuitSent) return;
  // Set before the broadcast so that a handler calling Quit again returns at once instead of
  // recursing.
  s.QuitSent = true;
  Scene::BroadcastApplicationQuit();
  PlayerPrefs::Save();
  s.QuitRequested = true;
}

bool Application::QuitRequested() { return State().QuitRequested; }

void Application::ResetQuit() {
  State().QuitRequested = false;
  State().QuitSent = false;
  State().Paused = false;
}

}  // namespace Engine
