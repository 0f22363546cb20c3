#pragma once
// The real game, headless, against the local backend on loopback: its own
// data folder, a fake wall clock that follows the frames, and fixed frames
// stepped by the caller. The scripted player and the autoplay drive it; the
// end-to-end tests boot the game through it.
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "game/game_app.h"

namespace Engine {
class HeadlessInput;
}

namespace E2E {

class GameSession {
 public:
  explicit GameSession(const std::filesystem::path& dataDir, Vidhouse::GameOptions options = {});
  ~GameSession();
  GameSession(const GameSession&) = delete;

  // Runs before every boot, after the fresh fake clock is installed: tests
  // put in their shared clock, seeds and the backend's clock here.
  static std::function<void(Vidhouse::GameOptions&)>& BeforeBoot();

  bool Booted() const { return booted_; }
  // Why the boot failed; empty when it did not.
  const std::string& BootError() const { return bootError_; }
  // Steps frames until `done` holds or `maxFrames` ran; true when it held.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000);
  void Frames(int count);
  // A finger tap at a screen point (pixels, y up): press, a frame, release, a frame.
  void TapAt(Engine::HeadlessInput& input, Engine::Vector2 screen);
  bool ReachMainWorld(int maxFrames = 3000);
  // Waits for the server-issue pop-up, presses its "Restart" and waits until
  // the main world is back with its inventory; true when all of it happened.
  bool RestartFromServerIssuePopUp();

 private:
  bool booted_ = false;
  std::string bootError_;
};

}  // namespace E2E
