#pragma once
// The game as a program: command-line options, the scene "Main" with every
// application-lifetime service, the wiring between layers, and the run loop.
// main() and the end-to-end tests boot the game through this one path.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Vidhouse {

struct GameOptions {
  bool Headless = false;
  int64_t Frames = -1;          // headless: frames to run once the main world is loaded
  std::filesystem::path DataDir;  // empty: the data folder's default
  std::string BackendUrl;       // empty: start the local backend in-process
  std::filesystem::path ContentDir;  // packages the in-process backend serves (default: the build's)
  std::filesystem::path ConfigDir;   // configuration tables the in-process backend serves
  std::filesystem::path ScreenshotPath;  // headless: a PNG of the last frame
  bool DebugBuild = false;
  bool Gallery = false;
  bool SkeletonGallery = false;  // --skeletons: the sample skeletons instead of the widgets
  int64_t StartupFrameLimit = 6000;  // headless: frames allowed to reach the main world
  int Autoplay = 0;  // headless: play a new account through this many prestiges (the autoplay)
  // Tests: the in-process backend's clock (Unix milliseconds), so it keeps the
  // game's fake time; empty: the system clock. Called on the backend's threads.
  std::function<int64_t()> BackendNowMs;
};

// Registers every component type the game's templates name, but the
// presentation's (WirePresentation registers those with the rest of its
// wiring). Boot does it; tools that read templates without booting call it.
void RegisterGameComponents();

// Parses argv; prints help or an error and returns nothing when the program should exit (code in `exitCode`).
std::optional<GameOptions> ParseCommandLine(int argc, char** argv, int& exitCode);

class GameApp {
 public:
  // Everything up to the first frame: folders, preferences, backend, wiring, scene "Main".
  static bool Boot(const GameOptions& options, std::string& error);
  // Headless: runs until the main world is loaded, then `frames` more. Returns the process exit code.
  static int RunHeadless(int64_t frames, int64_t startupFrameLimit, std::string& failure);
  static void RunWindowed();
  // Headless with --screenshot: draws the last frame run and writes it (once);
  // false when it could not be written.
  static bool CaptureScreenshot();
  // True when Boot opened a window.
  static bool HasWindow();
  static void Shutdown();

  // Headless runs have no player: taps "Download" on the content download
  // prompt when it is showing. True when it tapped.
  static bool AcceptDownloadPrompt();
  // The cause id of the last pop-up shown ("login-fail", "no-world", ...), empty when none.
  static const std::string& LastPopUpCause();
  // Every pop-up cause of this run, in order.
  static const std::vector<std::string>& PopUpCauses();
  static bool ReachedMainWorld();
};

int Main(int argc, char** argv);

}  // namespace Vidhouse
