/*
 * Plays the real game from a script: it starts a session on a data folder, finds scene objects,
 * presses their buttons, runs frames and saves pictures. Start has to come first, since Frames and
 * Seconds use the session without checking for one. Lookups begin at the root of the world active
 * at that moment, so objects should be found again after a world change.
 */
#include "tests/e2e/scripted_player.h"

#include <functional>

#include "core/worlds.h"
#include "engine/core/application.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "toolkit/ui/orr_button.h"

namespace E2E {

namespace {

// Searches depth first with parents before children, so of two objects sharing a name the first
// one met wins.
Engine::SceneObject* FindByName(Engine::SceneObject* root, const std::string& name) {
  if (!root) return nullptr;
  if (root->Name() == name) return root;
  for (int i = 0; i < root->ChildCount(); ++i)
    if (Engine::SceneObject* found = FindByName(root->Child(i), name)) return found;
  return nullptr;
}

}  // namespace

ScriptedPlayer::ScriptedPlayer(std::filesystem::path dataDir, std::optional<std::filesystem::path> shots)
    : dataDir_(std::move(dataDir)), shots_(std::move(shots)) {
  if (shots_) std::filesystem::create_directories(*shots_);
}

ScriptedPlayer::~ScriptedPlayer() { session_.reset(); }

bool ScriptedPlayer::Boot() {
  Vidhouse::GameOptions options;
  session_ = std::make_unique<GameSession>(dataDir_, options);
  return session_->Booted() && session_->ReachMainWorld();
}

bool ScriptedPlayer::Start() { return Boot(); }

bool ScriptedPlayer::Restart() {
  // Destroyed before Boot builds the next session, so two games never share the data folder.
  session_.reset();
  return Boot();
}

Engine::SceneObject* ScriptedPlayer::World() {
  Scripts::Worlds* worlds = Scripts::Worlds::Instance();
  return worlds ? worlds->ActiveWorldRoot.Get() : nullptr;
}

Engine::SceneObject* ScriptedPlayer::Find(const std::string& path) {
  Engine::SceneObject* root = World();
  if (!root) return nullptr;
  // A bare name is searched for at any depth, while "A/B" is followed as a path from the root.
  if (path.find('/') == std::string::npos) return FindByName(root, path);
  return root->Find(path);
}

bool ScriptedPlayer::Tap(Engine::SceneObject* object) {
  if (!object || !object->ActiveInHierarchy()) return false;
  auto* button = object->GetComponent<Engine::Button>();
  // A button that would not react gives false and is not pressed, which lets callers check that a
  // second tap is refused.
  if (!button || !button->IsActiveAndEnabled() || !button->IsInteractable()) return false;
  button->Press();
  return true;
}

bool ScriptedPlayer::Tap(const std::string& path) { return Tap(Find(path)); }

void ScriptedPlayer::Frames(int count) { session_->Frames(count); }

// Rounds to the nearest frame: 0.51 seconds give 30.6, so 31 frames run.
void ScriptedPlayer::Seconds(double seconds) {
  // Frames are fixed steps of 1/60 s.
  session_->Frames(static_cast<int>(seconds * 60 + 0.5));
}

bool ScriptedPlayer::Shot(const std::string& moment) {
  if (!shots_) return false;
  // Frames run without drawing; a shot draws the last frame's mesh once.
  Engine::SoftwareRenderer picture;
  picture.Draw(Engine::UiRendering::LastMesh());
  return picture.SavePng((*shots_ / (moment + ".png")).string());
}

}  // namespace E2E
