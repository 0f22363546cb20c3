#pragma once
// Game drives the whole program: when it starts it opens the logs, runs the
// initialisation routine that brings every service up in a fixed order behind
// the loading screen, loads the main world and runs the tail of start-up once
// that first world is ready. Every frame it dispatches the game's frame work
// in a fixed order. It also owns the loading watchdog, the step timings, the
// periodic analytics flush and Game::Reload.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/routine.h"
#include "toolkit/event.h"
#include "toolkit/singleton.h"

namespace Scripts {

// Services start-up calls that later work builds (the log capture, the network
// log, the outside SDKs, the crash metadata, the support mail, the store page,
// content packages). The game's wiring fills what exists; an empty entry is
// skipped.
struct GameCalls {
  std::function<void()> StartLogCapture;
  std::function<void()> StartNetworkLog;
  std::function<void()> InitializeContentPackages;  // begins the package check and download
  std::function<void()> InitializeSdks;
  std::function<void(const std::string& playerId)> SetPlayerId;  // crash metadata, network log, analytics
  std::function<void()> StartDebugConsole;
  std::function<void(const std::string& url)> OpenUrl;
  // The support mail (with a snapshot unless `forceNoSnapshot`); exactly one
  // of the callbacks runs, either may be empty.
  std::function<void(bool loading, std::function<void()> onSuccess, std::function<void()> onFailure,
                     bool forceNoSnapshot)>
      SendSupportMail;
  std::function<void()> UnloadContentPackages;
  std::function<std::string()> BackendPlayerId;
};

class Game : public Orrindale::Singleton<Game> {
 public:
  static constexpr double WatchdogSeconds = 40;
  static constexpr const char* ApplicationId = "com.vidhouse.game";
  static constexpr const char* PrestigeStatusKey = "PRESTIGE_STATUS";

  static GameCalls& Calls();
  // The signed-in backend player (through the wiring when it is set): the id
  // that the shared reward seeds hash.
  static std::string BackendPlayerId();

  Orrindale::Event<> GameLoaded;
  bool GameReady = false;
  bool FinishedEverything = false;
  // Step text -> start time, turned into the step's duration when the next step begins.
  std::vector<std::pair<std::string, double>> Timings;
  std::string loadingText;
  std::string timingStep_;  // the step whose entry in Timings still holds its start stamp
  // True once the forced-update stop was reached (start-up stays there).
  bool StoppedForUpdate = false;

  void Start() override;
  // The game's frame step, called once per frame by the app loop.
  void FrameStep(float dt);

  void LoadingText(const std::string& text);
  void Reload();
  void ForceReload() { Reload(); }

  // The content-package service reports whether it asks the player to download.
  void OnShowingDownloadWindow(bool showing);

  Game();

 private:
  Engine::Routine InitializationRoutine();
  Engine::Routine AnalyticsFlushRoutine();
  Engine::Routine LoadingTimeout();
  void StartupTail();
  void SendReport();
  // The "Email Failure" pop-up: its button sends the mail again without a snapshot.
  void ShowMailFailure();
  void LogTimings();
  double* FindTiming(const std::string& text);
};

}  // namespace Scripts
