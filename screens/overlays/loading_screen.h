#pragma once
// LoadingScreen: the app-lifetime cover shown during start-up, world loads
// and prestige. A caption, a bar that never stalls (its floor rises by itself
// every frame), the version, the player id and the logo intro. It is built
// from plain coloured images and text so it can show before any content
// package has been downloaded.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "toolkit/singleton.h"
#include "toolkit/ui/ui_ref.h"

namespace Scripts::UI {

class LoadingScreen : public Orrindale::Singleton<LoadingScreen> {
  VH_COMPONENT(LoadingScreen, Orrindale::Singleton<LoadingScreen>)

 public:
  Engine::Handle<Engine::Canvas> LoadingCanvas;
  Engine::Handle<Engine::TextLabel> LoadingText;
  Engine::Handle<Engine::TextLabel> ProgressText;  // not written here
  // Its anchor max x is the fill.
  Engine::Handle<Engine::SceneObject> LoadingProgressBar;
  Engine::Handle<Engine::Image> Logo;
  Engine::Handle<Engine::Image> LogoScreen;
  Engine::Handle<Engine::TextLabel> Version;
  Engine::Handle<Engine::TextLabel> PlayerId;  // "ID: " + the backend player id, written by start-up
  float CurrentProgress = 0;
  float CurrentDisplayProgress = 0;
  float MinProgress = 0;
  VH_UI_REFS(LoadingScreen, UI_REF(LoadingText); UI_REF(ProgressText); UI_REF(LoadingProgressBar); UI_REF(Logo);
             UI_REF(LogoScreen); UI_REF(Version); UI_REF(PlayerId))

  // What the bar waits for before the screen hides; the game fills these in.
  // Unset, the game counts as not finished and nothing as in progress.
  struct GameState {
    std::function<bool()> FinishedEverything;
    std::function<bool()> PrestigeInProgress;
    std::function<bool()> WorldLoading;
    // The version text (the configuration's version); unset: the app version.
    std::function<std::string()> VersionText;
  };
  static inline GameState Game;

  // Binds the widgets by child name, finds the canvas and writes the version.
  void Initialize();
  // The logo intro; start-up calls it right after the content download starts.
  void AnimateLogo();
  // Once per frame, before anything else of the frame, ready or not.
  void UpdateLoadingScreen();

  void Show();
  void Hide();
  bool IsShowing() const;
  void SetLoadingText(std::string_view text);
  const std::string& GetLoadingText() const;
  void SetProgress(float p) { CurrentProgress = p; }
  void SetPlayerId(std::string_view playerId);

 private:
  bool ReadyToHide() const;
};

}  // namespace Scripts::UI
