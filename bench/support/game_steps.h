#pragma once
// Steps of a booted game that the game benchmarks share: frames until a
// condition holds, goals collected until the run can end, and the player's
// tap on a prestige screen waiting for one. Header-only; the benchmarks that
// include it link the game.
#include <filesystem>
#include <functional>
#include <string>

#include "backend/save_game.h"
#include "core/prestige.h"
#include "engine/core/application.h"
#include "game/game_app.h"
#include "meta/missions.h"
#include "screens/prestige/level_up_screen.h"
#include "screens/prestige/sub_counter_screen.h"
#include "screens/window_manager.h"

namespace BenchSupport {

// Steps frames (accepting the content prompt) until `done` holds or `frames` ran.
inline bool StepUntil(const std::function<bool()>& done, int frames) {
  for (int i = 0; i < frames && !done(); ++i) {
    Engine::Application::Step();
    Vidhouse::GameApp::AcceptDownloadPrompt();
  }
  return done();
}

// Boots the game headless on `dataDir` and steps it into the main world;
// false when the start-up fails or never gets there.
inline bool BootToMainWorld(const std::filesystem::path& dataDir) {
  Vidhouse::GameOptions options;
  options.Headless = true;
  options.DataDir = dataDir;
  std::string error;
  return Vidhouse::GameApp::Boot(options, error) && StepUntil(Vidhouse::GameApp::ReachedMainWorld, 20000);
}

// Collects the shown goals, as if played, until the prestige is allowed.
inline bool ReachPrestige() {
  auto* prestige = Scripts::Prestige::Instance();
  for (int guard = 0; guard < 40 && !prestige->CanPrestige(); ++guard) {
    auto* missions = Scripts::Missions::Instance();
    if (!missions || missions->ActiveMissions.empty()) return false;
    auto mission = missions->ActiveMissions.front();
    mission->SaveData->MissionProgress = mission->AmountRequired();
    const std::string id = mission->Config.Id;
    missions->CompleteMission(*mission);
    const bool collected = StepUntil(
        [&id] {
          for (const auto& m : Scripts::SaveGame::ActiveWorldData->Missions)
            if (m.MissionId == id) return false;
          return true;
        },
        600);
    if (!collected) return false;
  }
  return prestige->CanPrestige();
}

// The player's tap as soon as a prestige screen waits for one; true when it tapped.
inline bool TapPrestigeScreens() {
  auto* manager = Scripts::UI::WindowManager::Instance();
  Scripts::UI::Window* top = manager ? manager->TopWindow() : nullptr;
  auto* levelUp = dynamic_cast<Scripts::UI::LevelUpScreen*>(top);
  auto* counter = dynamic_cast<Scripts::UI::SubCounterScreen*>(top);
  if (!(levelUp && levelUp->WaitingForTap()) && !(counter && counter->WaitingForTap())) return false;
  manager->BackgroundClicked();
  return true;
}

}  // namespace BenchSupport
