#pragma once
// A scripted player for end-to-end runs and the autoplay: boots the game
// headless against the in-process backend (with its own data folder), finds
// widgets by path below the loaded world, taps them, steps frames on the fake
// clock and writes screenshots of named moments.
//
//   ScriptedPlayer player(dir);
//   ASSERT_TRUE(player.Start());
//   player.Tap(ScriptedPlayer::RoomPath(0, "UnlockedContent/ComputerParent/TapToRecordButton"));
//   player.Seconds(2);
//   player.OpenTab(ScriptedPlayer::Tab::Vidlings);
//   player.TapText("Continue");
//   player.Shot("first-cycle");
//
// Two kinds of tap: `Tap` presses a button directly (fast, ignores what lies
// over it); `Touch` presses and releases the pointer over the object's
// centre through the input system, so a window or blocker above it takes the
// tap as it would from a finger.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/config/item_definition.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "game/autoplay/game_session.h"

namespace Engine {
class HeadlessInput;
}
namespace Scripts::UI {
class Window;
}

namespace E2E {

// A label's text without rich-text tags ("<b>Continue</b>" reads "Continue").
std::string PlainText(const std::string& text);

class ScriptedPlayer {
 public:
  // The bottom bar's tabs, left to right.
  enum class Tab { Vidlings, Games, Shop, Events, Library };

  // Screenshots go to `shots` when given (named <moment>.png), else nowhere.
  // With a backend URL the game talks to that server (one the test runs, with
  // its own test functions) instead of starting one in-process.
  explicit ScriptedPlayer(std::filesystem::path dataDir, std::optional<std::filesystem::path> shots = std::nullopt,
                          std::string backendUrl = {});
  ~ScriptedPlayer();

  // Boots and waits for the main world.
  bool Start();
  // Shuts the game down (the quit-time save reaches the backend) and boots again.
  bool Restart();

  // ---- finding ----
  // The loaded world's root, or nullptr.
  static Engine::SceneObject* World();
  // An object by path below the world root ("UI/Pages/..."), or the first
  // object with that name anywhere below it when the path has no '/'.
  static Engine::SceneObject* Find(const std::string& path);
  // The first active button whose label reads `text` (rich-text tags are
  // ignored): the top window's buttons first, then the rest of the world.
  static Engine::SceneObject* FindButtonWithText(const std::string& text);
  // Path of a games-page room's widget: slot `index` of the active
  // generators, then `rest` ("UnlockedContent/UpgradeButton").
  static std::string RoomPath(size_t index, const std::string& rest);

  // ---- tapping ----
  // Presses the button on that object; false when there is none, it is
  // inactive or it does not take taps now.
  static bool Tap(const std::string& path);
  static bool Tap(Engine::SceneObject* object);
  // Taps the first button labelled `text` (see FindButtonWithText).
  static bool TapText(const std::string& text);
  // The common "Continue" of windows and cut-scenes.
  static bool TapContinue() { return TapText("Continue"); }
  // A finger tap at a screen point (pixels, y up): press, a frame, release, a frame.
  void TouchAt(Engine::Vector2 screen);
  // A finger tap at the centre of the object's rect; false when it is missing or inactive.
  bool Touch(const std::string& path);
  bool Touch(Engine::SceneObject* object);

  // ---- the main screen ----
  // Taps the tab's bottom-bar button and lets the page slide in; false when
  // the button is missing or refuses the tap.
  bool OpenTab(Tab tab);
  bool OpenGames() { return OpenTab(Tab::Games); }
  bool OpenVidlings() { return OpenTab(Tab::Vidlings); }
  bool OpenLibrary() { return OpenTab(Tab::Library); }
  // The class name of the tab page shown ("GeneratorsPanel"), or empty.
  static std::string ActivePage();
  // The games page's room actions on slot `index`.
  static bool Record(size_t index) { return Tap(RoomPath(index, "UnlockedContent/ComputerParent/TapToRecordButton")); }
  static bool BuyLevels(size_t index) { return Tap(RoomPath(index, "UnlockedContent/UpgradeButton")); }
  static bool Unlock(size_t index) { return Tap(RoomPath(index, "LockedGroup/UnlockButton")); }
  static bool OpenAutomate(size_t index) { return Tap(RoomPath(index, "UnlockedContent/AutomateButton")); }
  // A games-page room is in view (rooms out of view do not update their buttons).
  static bool RoomInView(size_t index);
  // Drags the games page so room `index` is in view, as a finger would; false
  // when there is no such room.
  static bool ScrollToRoom(size_t index);
  // The heads-up display's buy-amount toggle (x1, Max).
  static bool ToggleBuyAmount() { return Tap("TogglePurchaseAmount"); }
  // Adds the editor of room `index` to the owned vidlings on the device only
  // when the player lacks it, as a grant would; the editor's definition, or null.
  static const Scripts::Configs::ItemDefinition* OwnRoomEditor(size_t index);

  // ---- windows ----
  static Scripts::UI::Window* TopWindow();
  static bool AnyWindowOpen();
  // Taps the window background (the blocker) until no window is open or
  // `maxSeconds` passed; true when none is open.
  bool CloseWindows(double maxSeconds = 20);
  // Plays every queued unlock cut-scene through to its end, tapping at each
  // prompt; true when none is showing or waiting.
  bool FinishCutScenes(double maxSeconds = 30);

  // ---- time ----
  void Frames(int count);
  // Steps this many seconds of the application's fixed frames.
  void Seconds(double seconds);
  // Steps frames until `done` holds or `maxSeconds` passed; true when it held.
  bool SecondsUntil(const std::function<bool()>& done, double maxSeconds);

  // Writes <shots>/<moment>.png of the last frame; true when written.
  bool Shot(const std::string& moment);
  // The folder shots go to, when the player has one.
  const std::optional<std::filesystem::path>& ShotsFolder() const { return shots_; }
  // Writes the last frame's picture to `file`; true when written.
  static bool DrawLastFrame(const std::filesystem::path& file);

 private:
  bool Boot();
  Engine::HeadlessInput& Pointer();
  std::filesystem::path dataDir_;
  std::optional<std::filesystem::path> shots_;
  std::string backendUrl_;
  std::unique_ptr<GameSession> session_;
  std::shared_ptr<Engine::HeadlessInput> pointer_;
};

}  // namespace E2E
