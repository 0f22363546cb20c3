/*
 * Turns a command line into one run: Main parses the options, picks the gallery, the autoplay or
 * the game, and takes the game through Boot, a run loop and Shutdown. Boot prepares the data
 * folder, preferences, renderer, backend and services before it loads the scene, and Shutdown
 * takes them down so another Boot can follow in the same process. The static GameApp methods share
 * one AppState. Pop-up causes reach it through an analytics sink, and RunHeadless reads them
 * between frames to stop a start-up that cannot go on.
 */
#include "game/game_app.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "backend/analytics/orr_analytics.h"
#include "backend/backend_client.h"
#include "backend/save_game.h"
#include "backend/ui/orr_asset_bundles.h"
#include "core/core_components.h"
#include "core/economy.h"
#include "core/loading_blockers.h"
#include "core/game.h"
#include "engine/core/application.h"
#include "engine/core/component_registry.h"
#include "engine/core/data_folder.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/player_prefs.h"
#include "engine/core/scene.h"
#include "gallery/gallery_app.h"
#include "game/autoplay/autoplay.h"
#include "meta/meta_components.h"
#include "screens/overlays/loading_screen.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "engine/render/window_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/register_ui_components.h"
#include "game/main_scene.h"
#include "game/service_wiring.h"
#include "game/start_up_checks.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/screen_components.h"
#include "server/local_backend.h"
#include "toolkit/toolkit_components.h"
#include "toolkit/ui/register_toolkit_ui_components.h"

#ifndef VIDHOUSE_DEFAULT_CONTENT_DIR
#define VIDHOUSE_DEFAULT_CONTENT_DIR ""
#endif
#ifndef VIDHOUSE_DEFAULT_CONFIG_DIR
#define VIDHOUSE_DEFAULT_CONFIG_DIR ""
#endif

namespace Vidhouse {
namespace {

// The pop-up causes stay readable after Shutdown, until the next Boot clears them.
struct AppState {
  bool Windowed = false;  // a window opened
  std::shared_ptr<Engine::SoftwareRenderer> Picture;
  // Cleared after one attempt to write, so each Boot gives at most one screenshot.
  std::filesystem::path ScreenshotPath;
  std::string LastPopUpCause;
  std::vector<std::string> PopUpCauses;
  int AnalyticsSink = 0;
  // Keeps Shutdown from stopping a backend this run did not start.
  bool StartedLocalBackend = false;
  // Set as Boot's last step; Shutdown does nothing while it is false.
  bool Booted = false;
};

// Lives as long as the process, so the analytics sink can reach it without capturing anything.
AppState& State() {
  static AppState s;
  return s;
}

void PrintHelp() {
  std::puts(
      "Usage: vidhouse [options]\n"
      "  --headless            run without a window (accepts the content download prompt)\n"
      "  --frames N            run N frames once the main world is loaded, then exit\n"
      "  --autoplay N          play a new account through N prestiges of the main world, then exit\n"
      "  --screenshot FILE     headless: write the last frame to FILE (PNG)\n"
      "  --data-dir PATH       keep preferences, caches and the local backend's data in PATH\n"
      "  --backend URL         use a running backend instead of starting one in-process\n"
      "  --content-dir PATH    content packages the in-process backend serves\n"
      "  --config-dir PATH     configuration tables the in-process backend serves\n"
      "  --debug-build         behave as a debug build (staged configuration, no update stop)\n"
      "  --gallery             show the widget gallery instead of the game\n"
      "  --skeletons           show every sample skeleton mid-animation instead of the game\n"
      "  --help                this text");
}

}  // namespace

void RegisterGameComponents() {
  Engine::RegisterUiComponents();
  Scripts::Orrindale::RegisterToolkitComponents();
  Scripts::Orrindale::RegisterToolkitUiComponents();
  Scripts::UI::RegisterScreenComponents();
  Scripts::RegisterMetaComponents();
  Scripts::RegisterCoreComponents();
}

// Reads left to right, so the last of a repeated option wins. An empty result with exit code 0
// means help was printed, with 2 a wrong option.
std::optional<GameOptions> ParseCommandLine(int argc, char** argv, int& exitCode) {
  GameOptions o;
  exitCode = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Moves i onto the value, so the loop does not read it as an option: for "--frames 10", i ends
    // on "10" and the next pass starts after it.
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vidhouse: %s needs a value\n", what);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      PrintHelp();
      return std::nullopt;
    } else if (a == "--headless") {
      o.Headless = true;
    } else if (a == "--gallery") {
      o.Gallery = true;
    } else if (a == "--skeletons") {
      // Both flags are set because Main tests Gallery alone to leave the game path.
      o.Gallery = o.SkeletonGallery = true;
    } else if (a == "--debug-build") {
      o.DebugBuild = true;
    } else if (a == "--autoplay") {
      const char* v = value("--autoplay");
      char* end = nullptr;
      const long count = v ? std::strtol(v, &end, 10) : 0;
      // The whole text must be a number: "12x" leaves end at the "x" and is refused. The range
      // also keeps the cast to int below from overflowing, since strtol gives the largest long for
      // a number too big.
      if (!v || !end || *end || count < 1 || count > 1000) {
        // With no value at all, value() has already printed its message.
        if (v) std::fprintf(stderr, "vidhouse: --autoplay takes a number of prestiges (1 or more)\n");
        exitCode = 2;
        return std::nullopt;
      }
      o.Autoplay = static_cast<int>(count);
    } else if (a == "--frames" || a == "--data-dir" || a == "--backend" || a == "--content-dir" ||
               a == "--config-dir" || a == "--screenshot") {
      // The name is passed before value() moves i, and a still views the option afterwards, so the
      // comparisons below hold.
      const char* v = value(argv[i]);
      if (!v) {
        exitCode = 2;
        return std::nullopt;
      }
      if (a == "--frames") {
        char* end = nullptr;
        o.Frames = std::strtoll(v, &end, 10);
        // Negative counts are refused, which leaves -1 to mean that no count was given.
        if (!end || *end || o.Frames < 0) {
          std::fprintf(stderr, "vidhouse: --frames takes a whole number\n");
          exitCode = 2;
          return std::nullopt;
        }
      } else if (a == "--data-dir") {
        o.DataDir = v;
      } else if (a == "--backend") {
        o.BackendUrl = v;
        // Only plain http passes. Trailing slashes are then cut, so an address typed with or
        // without one gives the same base URL.
        if (!o.BackendUrl.starts_with("http://")) {
          std::fprintf(stderr, "vidhouse: --backend takes an http:// address\n");
          exitCode = 2;
          return std::nullopt;
        }
        while (o.BackendUrl.ends_with('/')) o.BackendUrl.pop_back();
      } else if (a == "--content-dir") {
        o.ContentDir = v;
      } else if (a == "--config-dir") {
        o.ConfigDir = v;
      } else {
        // Whatever the list above accepts and no branch names ends here; an option added to that
        // list needs its own branch, or its value becomes the screenshot path.
        o.ScreenshotPath = v;
      }
    } else {
      std::fprintf(stderr, "vidhouse: unknown option %s (see --help)\n", argv[i]);
      exitCode = 2;
      return std::nullopt;
    }
  }
  return o;
}

bool GameApp::Boot(const GameOptions& options, std::string& error) {
  AppState& s = State();
  Engine::MainThread::MarkCurrent();
  // Comes first because the folder check and the backend's files below go by this path.
  if (!options.DataDir.empty()) Engine::DataFolder::SetPath(options.DataDir);
  // An empty text means the folder can be used; otherwise it is the message the caller prints.
  if (error = DataFolderProblem(Engine::DataFolder::Path()); !error.empty()) return false;
  Engine::PlayerPrefs::Open();
  if (const auto& kept = Engine::PlayerPrefs::SetAsideFile(); !kept.empty())
    Engine::Log::Warning("Your preferences could not be read, so they start afresh; the old file is kept as " +
                         kept.string() + ", and your account is restored through this device's id");
  Engine::Device::SetDebugBuild(options.DebugBuild);

  Engine::AppConfig config;
  // With fixed steps, a given number of headless frames covers the same game time however fast the
  // machine is.
  config.FixedStep = options.Headless;
  config.TargetFrameRate = options.Headless ? 0 : 60;
  Engine::Application::Configure(config);
  RegisterGameComponents();

  std::shared_ptr<Engine::Renderer> renderer;
  if (!options.Headless) {
    // Without a display SDL spends seconds trying every video driver; say so at once instead.
    const bool display = DisplayNamed();
    if (display) renderer = Engine::WindowRenderer::Open("Vidhouse", 540, 960);
    // Stays false when a display exists but no window opens; Main then ends a run that has no
    // frame count.
    s.Windowed = renderer != nullptr;
    if (!renderer)
      Engine::Log::Warning(display ? "No window could be opened; running without one"
                                   : "No display (DISPLAY and WAYLAND_DISPLAY are unset); running without a window");
  }
  if (!renderer) {
    s.Picture = std::make_shared<Engine::SoftwareRenderer>();
    // A headless screenshot rasterizes only the frame it shows (see CaptureScreenshot);
    // the other frames still lay out and build their mesh, but draw nothing.
    if (!options.Headless)
      renderer = s.Picture;
    else
      renderer = std::make_shared<Engine::NullRenderer>();
  }
  s.ScreenshotPath = options.ScreenshotPath;
  Engine::EventSystem::InstallSystem();
  Engine::Tweens::InstallSystem();
  Engine::UiRendering::Install(renderer);

  std::string backend = options.BackendUrl;
  // With a URL given, the content and configuration folders go unused and nothing is started.
  if (backend.empty()) {
    const auto content = options.ContentDir.empty() ? std::filesystem::path(VIDHOUSE_DEFAULT_CONTENT_DIR) : options.ContentDir;
    const auto tables = options.ConfigDir.empty() ? std::filesystem::path(VIDHOUSE_DEFAULT_CONFIG_DIR) : options.ConfigDir;
    backend = Server::LocalBackend::StartInProcess(Engine::DataFolder::File("backend"), content, tables,
                                                   options.BackendNowMs);
    if (backend.empty()) {
      // The database is asked first because it can name the exact cause; the general message is
      // the fallback.
      error = BackendDatabaseProblem(Server::LocalBackend::DatabaseFile(Engine::DataFolder::File("backend")));
      if (error.empty()) error = "the local backend could not start (the log above says why)";
      return false;
    }
    s.StartedLocalBackend = true;
  }
  // Set before the services are wired and the scene loads, so their requests do not go to an
  // earlier run's backend.
  Backend::BackendClient::SetBaseUrl(backend);

  // A cause left from the previous run would make RunHeadless stop before its first frame.
  s.LastPopUpCause.clear();
  s.PopUpCauses.clear();
  // A new run: the previous run's update stop does not carry over.
  Scripts::UI::AlertsCanvas::AllowPopups = true;
  // Pop-ups reported without a cause are not recorded, so they do not stop a headless start-up.
  s.AnalyticsSink = Orrindale::OrrAnalytics::AddSink([](const std::string& name, const Orrindale::AnalyticsParameters& p) {
    if (name != "alertcanvas_shown") return;
    auto it = p.find("cause");
    if (it == p.end()) return;
    State().LastPopUpCause = it->second;
    State().PopUpCauses.push_back(it->second);
  });

  WireServices();
  // Has to precede LoadImmediate, which needs the scene "Main" to be known.
  RegisterMainScene(options);
  // Game is looked up on every step because the scene creates and destroys it; without one the
  // step does nothing.
  Engine::Application::SetGameStep([](float dt) {
    if (auto* game = Scripts::Game::Instance()) game->FrameStep(dt);
  });
  Engine::Scene::LoadImmediate("Main");
  s.Booted = true;
  return true;
}

bool GameApp::ReachedMainWorld() {
  const auto* game = Scripts::Game::Instance();
  return game && game->FinishedEverything;
}

// Both return references into the shared state, which a later pop-up or Boot changes; copy them to
// keep the values.
const std::string& GameApp::LastPopUpCause() { return State().LastPopUpCause; }
const std::vector<std::string>& GameApp::PopUpCauses() { return State().PopUpCauses; }

// The prompt is known only by its title, so changing that text leaves a headless start-up waiting
// until its frame limit.
bool GameApp::AcceptDownloadPrompt() {
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  if (!alerts || !alerts->IsShowing() || !alerts->Title || alerts->Title->GetText() != "Asset Download") return false;
  if (!alerts->Button) return false;
  Engine::Log::Debug("Headless run: accepting the content download");
  alerts->Button->Press();
  return true;
}

bool GameApp::HasWindow() { return State().Windowed; }

// Having nothing to write counts as success, so runs without --screenshot keep their exit code.
bool GameApp::CaptureScreenshot() {
  AppState& s = State();
  if (!s.Picture || s.ScreenshotPath.empty()) return true;
  // The frame that was asked for: the last one run, drawn now from its mesh.
  if (Engine::UiRendering::Current() != s.Picture.get()) s.Picture->Draw(Engine::UiRendering::LastMesh());
  // Picture holds the last frame either way: drawn just above, or drawn as the frame ran when it
  // is the installed renderer.
  const bool saved = s.Picture->SavePng(s.ScreenshotPath.string());
  if (saved)
    Engine::Log::Info("Screenshot written to " + s.ScreenshotPath.string());
  else
    Engine::Log::Error("Could not write the screenshot " + s.ScreenshotPath.string());
  // Cleared after a failure too, so the call in Shutdown does not try and report again.
  s.ScreenshotPath.clear();
  return saved;
}

// The frame limit applies twice, to loading the world and then to hiding the loading screen: with
// 6000, up to 12000 frames can pass before the requested ones start.
int GameApp::RunHeadless(int64_t frames, int64_t startupFrameLimit, std::string& failure) {
  int64_t waited = 0;
  while (!ReachedMainWorld()) {
    if (Engine::Application::QuitRequested()) {
      failure = "the game quit during start-up" +
                (LastPopUpCause().empty() ? std::string() : " (pop-up cause \"" + LastPopUpCause() + "\")");
      return 1;
    }
    if (!LastPopUpCause().empty()) {
      failure = "start-up stopped at a pop-up (cause \"" + LastPopUpCause() + "\")";
      return 1;
    }
    // A limit of 6000 allows exactly 6000 steps; a world reached on the last one still counts,
    // because the loop condition is tested first.
    if (waited++ >= startupFrameLimit) {
      const auto* game = Scripts::Game::Instance();
      failure = "the main world did not load within " + std::to_string(startupFrameLimit) + " frames" +
                (game ? " (last step: " + game->loadingText + ")" : std::string());
      return 1;
    }
    Engine::Application::Step();
    AcceptDownloadPrompt();
  }
  // The frames asked for are frames of the world as the player sees it: the
  // loading screen finishes its bar and hides first.
  for (int64_t extra = 0; extra < startupFrameLimit; ++extra) {
    // Running out of frames here is no failure; the requested frames then run with the loading
    // screen still up.
    const auto* loading = Scripts::UI::LoadingScreen::Instance();
    if (!loading || !loading->IsShowing() || Engine::Application::QuitRequested()) break;
    Engine::Application::Step();
  }
  if (!Engine::Application::RunFrames(frames)) {
    failure = "the game quit while running";
    return 1;
  }
  return 0;
}

void GameApp::RunWindowed() { Engine::Application::Run(); }

void GameApp::Shutdown() {
  AppState& s = State();
  if (!s.Booted) return;
  // Quitting comes first, while the scene and backend that the save needs still exist.
  Engine::Application::Quit();
  // Let the quit-time save reach the backend before it stops.
  for (int i = 0; i < 100 && Engine::MainThread::PendingWork() > 0; ++i) {
    // At most 100 waits of 0.05 seconds, about 5 seconds in all, so a silent backend cannot hold
    // up the exit for ever.
    Engine::MainThread::WaitForWorkOrPost(0.05);
    Engine::MainThread::Drain();
  }
  Engine::MainThread::Drain();
  CaptureScreenshot();  // when the run ended before it could
  // Done before the backend stops and the preferences close, so objects being torn down still find
  // both.
  Engine::Scene::Clear();
  Engine::Application::ClearSystems();
  // What outlives the scene: the next run in this process starts as a fresh one.
  Scripts::SaveGame::ClearRecords();
  Scripts::LoadingBlockers::Clear();
  Scripts::Orrindale::OrrAssetBundles::UnloadAll();
  Scripts::Economy::CachedActiveWorldId.clear();
  // A sink left in place would record each cause of the next run a second time.
  Orrindale::OrrAnalytics::RemoveSink(s.AnalyticsSink);
  if (s.StartedLocalBackend) Server::LocalBackend::StopInProcess();
  s.StartedLocalBackend = false;
  Engine::PlayerPrefs::Close();
  // Otherwise the next RunHeadless would see the old quit request and fail at once.
  Engine::Application::ResetQuit();
  s.Booted = false;
}

// Returns 0 for success or help, 1 for a failed run and 2 for options or a display that cannot
// work; the gallery and the autoplay return their own codes.
int Main(int argc, char** argv) {
  int exitCode = 0;
  std::optional<GameOptions> options = ParseCommandLine(argc, argv, exitCode);
  if (!options) return exitCode;
  // With a frame count a missing display is accepted, as Boot falls back to the software renderer
  // and the run ends by itself.
  if (!options->Headless && options->Frames < 0 && !DisplayNamed()) {
    // Nothing could show the game and nothing would end the run: say so before anything is made.
    std::fprintf(stderr,
                 "vidhouse: No display (DISPLAY and WAYLAND_DISPLAY are unset), so no window can open; "
                 "to run without one, use --headless --frames N\n");
    return 2;
  }
  // Tested before the autoplay and the --frames rule, so neither restricts the gallery.
  if (options->Gallery) {
    const auto content = options->ContentDir.empty() ? std::filesystem::path(VIDHOUSE_DEFAULT_CONTENT_DIR) : options->ContentDir;
    return Engine::Gallery::Run(options->Headless, options->Frames,
                                options->SkeletonGallery ? content : std::filesystem::path());
  }
  if (options->Autoplay > 0) {
    if (!options->Headless) {
      std::fprintf(stderr, "vidhouse: --autoplay runs without a window: add --headless\n");
      return 2;
    }
    return Autoplay::Main(*options);
  }
  if (options->Headless && options->Frames < 0) {
    std::fprintf(stderr, "vidhouse: --headless needs --frames N (or --autoplay N)\n");
    return 2;
  }
  std::string error;
  if (!GameApp::Boot(*options, error)) {
    std::fprintf(stderr, "vidhouse: %s\n", error.c_str());
    GameApp::Shutdown();
    return 1;
  }
  if (options->Frames < 0 && !GameApp::HasWindow()) {
    // Nothing could show the game and nothing ends the run: stop instead of idling for ever.
    std::fprintf(stderr, "vidhouse: no window could be opened; to run without one, use --headless --frames N\n");
    GameApp::Shutdown();
    return 2;
  }
  int rc = 0;
  // The frame count picks the loop, not Headless: with --frames even a windowed run goes through
  // RunHeadless, which accepts the download prompt itself.
  if (options->Frames >= 0) {
    std::string failure;
    rc = GameApp::RunHeadless(options->Frames, options->StartupFrameLimit, failure);
    if (rc != 0)
      std::fprintf(stderr, "vidhouse: %s\n", failure.c_str());
    else
      Engine::Log::Info("Reached the main world and ran " + std::to_string(options->Frames) + " frames");
    // Captured here so a failed write changes the exit code; after a failed run Shutdown takes the
    // picture and its result is not used.
    if (rc == 0 && !GameApp::CaptureScreenshot()) rc = 1;
  } else {
    GameApp::RunWindowed();
  }
  GameApp::Shutdown();
  return rc;
}

}  // namespace Vidhouse
