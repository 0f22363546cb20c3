#pragma once
// A scripted player for end-to-end runs: boots the game headless against the
// in-process backend (with its own data folder), finds widgets by path below
// the loaded world, taps them, steps frames on the fake clock and writes
// screenshots of named moments.
//
//   ScriptedPlayer player(dir);
//   ASSERT_TRUE(player.Start());
//   player.Tap("UI/Pages/GeneratorsPanel/ScrollView/Content/gen_vlog/.../TapToRecordButton");
//   player.Seconds(2);
//   player.Shot("first-cycle");
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/scene_object.h"
#include "tests/e2e/game_harness.h"

namespace E2E {

class ScriptedPlayer {
 public:
  // Screenshots go to `shots` when given (named <moment>.png), else nowhere.
  explicit ScriptedPlayer(std::filesystem::path dataDir, std::optional<std::filesystem::path> shots = std::nullopt);
  ~ScriptedPlayer();

  // Boots and waits for the main world.
  bool Start();
  // Shuts the game down (the quit-time save reaches the backend) and boots again.
  bool Restart();

  // The loaded world's root, or nullptr.
  static Engine::SceneObject* World();
  // An object by path below the world root ("UI/Pages/..."), or the first
  // object with that name anywhere below it when the path has no '/'.
  static Engine::SceneObject* Find(const std::string& path);
  // Presses the button on that object; false when there is none, it is
  // inactive or it does not take taps now.
  static bool Tap(const std::string& path);
  static bool Tap(Engine::SceneObject* object);

  void Frames(int count);
  // Steps this many seconds of fixed 1/60 s frames.
  void Seconds(double seconds);
  // Writes <shots>/<moment>.png of the last frame; true when written.
  bool Shot(const std::string& moment);

 private:
  bool Boot();
  std::filesystem::path dataDir_;
  std::optional<std::filesystem::path> shots_;
  std::unique_ptr<GameSession> session_;
};

}  // namespace E2E
