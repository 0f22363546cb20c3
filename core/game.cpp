/*
 * Brings the game from launch to play and then drives its frames. Start launches
 * InitializationRoutine, a sequence of steps that waits for login, configuration, blockers and the
 * catalog before it loads the main world; the world's callback then runs StartupTail. LoadingText
 * both updates the screen and times each step for the report in LogTimings. GameReady is the gate
 * shared by FrameStep, the loading watchdog and Reload. Services are looked up as optional, so a
 * missing one usually just skips its step.
 */
#include "core/game.h"

#include <fmt/format.h>

#include "backend/analytics/orr_analytics.h"
#include "backend/config/config.h"
#include "backend/game_settings.h"
#include "backend/login/backend_login.h"
#include "backend/login/social_login.h"
#include "backend/notifications/orr_notifications.h"
#include "backend/save_game.h"
#include "backend/server_time/server_time.h"
#include "backend/ui/orr_asset_bundles.h"
#include "core/catalog.h"
#include "core/core_services.h"
#include "core/economy.h"
#include "core/gacha.h"
#include "core/rewards.h"
#include "core/game_definitions.h"
#include "core/loading_blockers.h"
#include "core/neighbour_services.h"
#include "core/prestige.h"
#include "core/timewarps.h"
#include "core/worlds.h"
#include "engine/core/application.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/player_prefs.h"
#include "engine/core/scene.h"
#include "toolkit/action_extensions.h"
#include "toolkit/orr_time.h"

namespace Scripts {
namespace {

template <class F>
void Call(const F& hook) {
  if (hook) hook();
}

std::string JoinVersions(const std::vector<std::string>& versions) {
  std::string out;
  // The separator goes in front of each entry but the first: 1.0 and 1.1 give "1.0, 1.1", and an
  // empty list gives an empty string.
  for (size_t i = 0; i < versions.size(); ++i) out += (i ? ", " : "") + versions[i];
  return out;
}

}  // namespace

std::string Game::BackendPlayerId() {
  if (Calls().BackendPlayerId) return Calls().BackendPlayerId();
  return Backend::BackendClient::CurrentSession().PlayerId;
}

GameCalls& Game::Calls() {
  // Created on first use and not tied to a Game object, so hooks can be set before one exists and
  // remain set across Reload.
  static GameCalls hooks;
  return hooks;
}

Game::Game() = default;

void Game::Start() {
  Call(Calls().StartLogCapture);
  Call(Calls().StartNetworkLog);
  // Subscribed before the initialization routine starts, so a download window opened by an early
  // step is not missed. The handle covers events that arrive after this object is gone.
  if (auto* bundles = Orrindale::OrrAssetBundles::Instance())
    bundles->ShowingDownloadWindow += [handle = Engine::Handle<Game>(this)](bool showing) {
      if (Game* game = handle.Get()) game->OnShowingDownloadWindow(showing);
    };
  StartRoutine(InitializationRoutine());
  StartRoutine(AnalyticsFlushRoutine());
}

void Game::OnShowingDownloadWindow(bool showing) {
  // A run that had to ask for a download never shows the watchdog.
  if (!showing) StartRoutine(LoadingTimeout());
}

// The pointer leads into the Timings vector, so use it before anything is appended; growth may
// move the entries.
double* Game::FindTiming(const std::string& text) {
  for (auto& [step, value] : Timings)
    if (step == text) return &value;
  return nullptr;
}

void Game::LoadingText(const std::string& text) {
  if (text != loadingText) {
    Engine::Log::Debug("Loading Step: " + text);
    loadingText = text;
  }
  ScreenServices& screens = Neighbours::Screens();
  screens.LoadingScreenSetLoadingText(text);
  // A step shown again (a blocker checked each frame) keeps running.
  if (text == timingStep_) return;
  // The step that ends turns its start stamp into its duration. Tracked here,
  // not read back from the screen, which other texts may have replaced.
  const double now = Orrindale::OrrTime::GetTime();
  // A step first shown at 10 and replaced at 12.5 changes its entry from 10 to 2.5. Until then the
  // value is a start time, not a length.
  if (double* shown = FindTiming(timingStep_)) *shown = now - *shown;
  timingStep_ = text;
  // A step that comes back overwrites its earlier duration, so the report holds only its latest
  // run.
  if (double* entry = FindTiming(text))
    *entry = now;
  else
    Timings.emplace_back(text, now);
}

Engine::Routine Game::InitializationRoutine() {
  ScreenServices& screens = Neighbours::Screens();

  screens.LoadingScreenInitialize();
  LoadingText("Starting Asset Download...");
  Call(Calls().InitializeContentPackages);
  screens.LoadingScreenAnimateLogo();

  LoadingText("Attempting Social Login...");
  if (auto* social = Backend::SocialLogin::Instance()) {
    social->Initialize(false, true, {});
    // The service may be destroyed while the routine is suspended. The handle then tests false,
    // which ends the wait without touching the dead object; the login and configuration waits work
    // the same way.
    Engine::Handle<Backend::SocialLogin> handle(social);
    co_await Engine::Wait::While([handle] { return handle && handle->LoggingIn; });
  }

  LoadingText("Logging into Vidhouse Cloud...");
  if (auto* login = Backend::BackendLogin::Instance()) {
    login->Initialize();
    Engine::Handle<Backend::BackendLogin> handle(login);
    co_await Engine::Wait::While([handle] { return handle && handle->AuthenticationInProgress; });
    if (handle) {
      const std::string playerId = Backend::BackendClient::CurrentSession().PlayerId;
      if (Calls().SetPlayerId) Calls().SetPlayerId(playerId);
      screens.LoadingScreenSetPlayerId(playerId);  // the loading screen writes the "ID: " itself
      if (Backend::BackendClient::CurrentSession().ForceDebugConfigs) Call(Calls().StartDebugConsole);
    }
  }

  LoadingText("Initializing SDKs...");
  Call(Calls().InitializeSdks);

  LoadingText("Loading Configurations...");
  Configs::Config* config = Configs::Config::Instance();
  if (config) {
    config->Initialize();
    Engine::Handle<Configs::Config> handle(config);
    co_await Engine::Wait::Until([handle] { return !handle || handle->Ready; });
    // Taken from the handle again because the old pointer may be stale after the wait; null skips
    // the update check.
    config = handle.Get();
  }

  if (config && !Engine::Device::IsEditor() && !Engine::Device::IsDebugBuild()) {
    const auto& update = config->UpdateConfigs;
    Engine::Log::Info(fmt::format("Force update: {}", update.Force ? "yes" : "no"));
    Engine::Log::Info("Versions: Latest(" + JoinVersions(update.AcceptableVersions) + ") - Current(" +
                      Engine::Device::AppVersion() + ")");
    if (config->UpdateRequired()) {
      const std::string title = update.Title.empty() ? "Update Required!" : update.Title;
      const std::string store = Engine::Device::PlatformName() == "iOS" ? "App Store" : "Google Play Store";
      const std::string text =
          update.Text.empty() ? "Please head to the " + store + " and get the latest version of the game." : update.Text;
      screens.ShowPopUp(title, text, "Okay", "update", [] {
        if (Calls().OpenUrl) Calls().OpenUrl(std::string("market://details?id=") + ApplicationId);
      });
      // Must follow ShowPopUp: in the other order the update message itself would be requested
      // while pop-ups are off.
      screens.SetAllowPopups(false);
      StoppedForUpdate = true;
      // The routine stays here for good, so no world is loaded and saving is not enabled. Yielding
      // each frame keeps the pop-up responsive.
      for (;;) co_await Engine::Wait::NextFrame();
    }
  }

  if (auto* settings = GameSettings::Instance()) settings->Initialize();
  Neighbours::Meta().EventsInitialize();
  if (auto* save = SaveGame::Instance()) save->Initialize();
  if (auto* serverTime = Backend::ServerTime::Instance()) serverTime->Initialize();

  bool waited = false;
  // The blocker's name is used as the loading text, so time spent waiting on it appears under that
  // name in the timing report.
  while (!LoadingBlockers::IsReady()) {
    LoadingText(LoadingBlockers::LastChecked());
    co_await Engine::Wait::NextFrame();
    waited = true;
  }
  if (!waited) co_await Engine::Wait::NextFrame();  // like every wait, one frame even when all is ready

  if (auto* notifications = ::Orrindale::OrrNotifications::Instance()) notifications->Initialize();
  Neighbours::Presentation().SpriteSprayerInitialize();

  LoadingText("Loading Currencies...");
  if (auto* economy = Economy::Instance()) economy->Initialize();

  LoadingText("Initializing UI...");
  if (auto* definitions = UI::GameDefinitions::Instance()) definitions->Initialize();

  LoadingText("Loading Sounds...");
  Neighbours::Presentation().SoundManagerInitialize();

  LoadingText("Loading World...");
  // Held by value, so it stays valid through the catalog wait below. A missing world is dealt with
  // only after that wait.
  const std::optional<Configs::WorldConfig> mainWorld = Worlds::FindMainWorld();

  Neighbours::Meta().TutorialInitializeConfigs();
  if (auto* catalog = Catalog::Instance()) catalog->Initialize();
  LoadingText("Fetching Vidlings...");
  // Ends when the main catalog is in, but also when loading has stopped or the catalog service is
  // gone, so what follows cannot assume a full catalog.
  co_await Engine::Wait::While([] {
    const Catalog* catalog = Catalog::Instance();
    return catalog && catalog->LoadingCatalog && !catalog->MainCatalogLoaded;
  });

  Worlds* worlds = Worlds::Instance();
  if (!mainWorld || !worlds) {
    // No world matches the settings' main world id: nothing can be loaded.
    Worlds::ShowLoadingIssue(GameSettings::SettingsOrDefaults().MainWorldId);
    co_return;
  }
  worlds->LoadWorld(*mainWorld, std::nullopt, [handle = Engine::Handle<Game>(this)] {
    if (Game* game = handle.Get()) game->StartupTail();
  });
  // Reached only after a world has been found and LoadWorld called; the update stop and the
  // missing-world exit both leave before saving is enabled.
  if (auto* save = SaveGame::Instance()) save->EnableSaving();
  ::Orrindale::OrrAnalytics::SendEvent("session_start");
  ::Orrindale::OrrAnalytics::SendEvent("Login");
}

void Game::StartupTail() {
  MetaServices& meta = Neighbours::Meta();
  if (auto* gacha = Gacha::Instance()) gacha->Initialize();
  meta.TimeBoxInitialize();
  meta.VIPSubscriptionInitialize();
  if (auto* timewarps = Timewarps::Instance()) timewarps->Initialize();
  // Fired after the reward, time box, subscription and time warp services are set up, so listeners
  // can rely on that order.
  Orrindale::ActionExtensions::SafeFire(GameLoaded);
  Neighbours::Screens().TutorialTextInitialize();
  meta.TutorialInitialize();
  Neighbours::Presentation().CharacterCustomizationCheckFirstTime();
  // Closes the last blocker or catalog step by giving it a duration. The report that follows shows
  // this new step as still running, and store setup falls outside the report.
  LoadingText("Loading...");
  LogTimings();
  Neighbours::Shop().StoresInitialize();
  // A prestige left waiting by the last run: asked again or cleared, once.
  if (auto* prestige = Prestige::Instance()) prestige->ReplayPending();
}

void Game::LogTimings() {
  std::string report = "Initialization Timings:";
  double sum = 0;
  // The running step holds its start stamp, not a duration: report the time it has run so far.
  const std::string& running = timingStep_;
  const double now = Orrindale::OrrTime::GetTime();
  for (const auto& [step, stamp] : Timings) {
    // A running step stamped 40 is shown as 1.5 when the clock reads 41.5. Timings itself is not
    // changed.
    const double value = step == running ? now - stamp : stamp;
    sum += value;
    std::string upper = step;
    // toupper is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A step named "done" in any letter case shows the running sum, itself included: after steps
    // of 2 and 3, its own 0.1 appears as 5.1.
    const double shown = upper == "DONE" ? sum : value;
    report += "\n  " + step + "    --  " + Orrindale::OrrTime::MakeLetterDHMS(shown, 3);
  }
  Engine::Log::Info(report);
}

Engine::Routine Game::LoadingTimeout() {
  if (FinishedEverything) co_return;
  co_await Engine::Wait::Seconds(WatchdogSeconds);
  // Tested again because loading may have finished during the wait.
  if (FinishedEverything) co_return;
  std::string blockers;
  for (const auto& name : LoadingBlockers::NotReady()) blockers += name + ", ";
  Engine::Log::Error("Showing loading failure pop up. Blockers: " + blockers);
  ScreenServices& screens = Neighbours::Screens();
  screens.ShowPopUp("Taking Longer Than Usual",
                    "The loading screen seems to be taking longer than usual. Please check your internet connection and "
                    "if the problem persists please report the issue. This will open your email client.",
                    "Send Report", "loading-fail", [handle = Engine::Handle<Game>(this)] {
                      if (Game* game = handle.Get()) game->SendReport();
                    });
  // The pop-up is closed by GameReady, not by the FinishedEverything flag that decides whether it
  // appears.
  co_await Engine::Wait::Until([this] { return GameReady; });
  Engine::Log::Error("Hiding loading failure pop up");
  screens.HidePopUp();
}

void Game::SendReport() {
  // Without a player id the report goes out by mail, and a failure leads to ShowMailFailure. With
  // an id, the support screen in the settings panel opens instead.
  if (BackendPlayerId().empty()) {
    if (!Calls().SendSupportMail) return;
    Calls().SendSupportMail(true, nullptr, [handle = Engine::Handle<Game>(this)] {
      if (Game* game = handle.Get()) game->ShowMailFailure();
    }, false);
    return;
  }
  Neighbours::Shop().SettingsPanelOpenSupportUi({"login"});
}

void Game::ShowMailFailure() {
  // The retry goes without the snapshot, which is the usual cause of the failure.
  Neighbours::Screens().ShowPopUp("Email Failure", "We could not properly send the email! Please retry.", "Send Report",
                                  "snapshot-fail", [] {
                                    // The retry carries no failure handler, so a second failure
                                    // does not bring this pop-up back.
                                    if (Calls().SendSupportMail) Calls().SendSupportMail(true, nullptr, nullptr, true);
                                  });
}

Engine::Routine Game::AnalyticsFlushRoutine() {
  for (;;) {
    // Read again on each round, so a changed interval takes effect from the next wait; defaults
    // apply until the settings are loaded.
    co_await Engine::Wait::Seconds(GameSettings::SettingsOrDefaults().SecondsTelemetryFlushes);
    ::Orrindale::OrrAnalytics::FlushTelemetryEvents();
  }
}

void Game::FrameStep(float dt) {
  Neighbours::Screens().LoadingScreenUpdate();
  const Prestige* prestige = Prestige::Instance();
  // Only the loading screen is updated before the game is ready or during a prestige. World
  // progress, sprays, events and GameTime stand still meanwhile.
  if (!GameReady || (prestige && prestige->PrestigeInProgress)) return;
  if (Worlds* worlds = Worlds::Instance()) worlds->UpdateWorlds(dt);
  if (auto* gacha = Gacha::Instance()) gacha->UpdateGacha();
  Neighbours::Meta().EventsUpdateEvents();
  Neighbours::Meta().TutorialUpdateTutorial();
  if (SaveGame::GlobalData) SaveGame::GlobalData->GameTime += dt;
}

void Game::Reload() {
  // Cleared first so that FrameStep stops using worlds and records while they are being torn down.
  GameReady = false;
  SaveGame::ClearRecords();
  LoadingBlockers::Clear();
  Neighbours::Screens().PanelClearStatics();
  if (auto* catalog = Catalog::Instance()) catalog->CleanUp();
  Rewards::ClearCache();
  Neighbours::Meta().HelperHandStopRoutines();
  Call(Calls().UnloadContentPackages);
  // Comes last, after the shared records, blockers and caches have been emptied, so the new scene
  // does not start with the old run's data in them.
  Engine::Scene::Load("Main");
}

}  // namespace Scripts
