/*
 * Drives the loading cover by switching its canvas on and off and by moving a bar towards the
 * larger of two values: the reported progress and a floor that rises by itself. Initialize must
 * run first, because it fills the widget handles the other methods read; a handle that is still
 * empty makes them skip their work. UpdateLoadingScreen then runs once per frame and hides the
 * cover when the bar is full and the game's callbacks allow it.
 */
#include "screens/overlays/loading_screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_shortcuts.h"

namespace Scripts::UI {

namespace {

// The last step returns the target itself, so no rounding error is left and nothing overshoots:
// 0.25 towards 0.3 by 0.1 gives exactly 0.3.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

const std::string kEmpty;

}  // namespace

void LoadingScreen::Initialize() {
  Orrindale::UiRef::Init(*this);
  LoadingCanvas = GetComponent<Engine::Canvas>();
  if (!LoadingCanvas) Engine::Log::Error("LoadingScreen has no canvas on its own object");

  const std::string version = Game.VersionText ? Game.VersionText() : Engine::Device::AppVersion();
  if (Engine::TextLabel* label = Version.Get()) label->SetText("Version: " + version);
}

void LoadingScreen::AnimateLogo() {
  Engine::Image* logo = Logo.Get();
  Engine::Image* logoScreen = LogoScreen.Get();
  if (!logo || !logoScreen) {
    Engine::Log::Error("LoadingScreen has no logo to animate");
    return;
  }
  // Wait, shrink the logo a little, and half way through fade it and its
  // backdrop away; then the backdrop leaves for good.
  Engine::Sequence seq = Engine::Tweens::NewSequence();
  seq.AppendInterval(0.25f);
  seq.Append(Engine::TweenTo::Scale(logo->GetSceneObject(), 0.8f, 0.75f));
  // Both fades start at 0.75 s, while the scaling still runs until 1.0 s, and end at 1.25 s.
  seq.Insert(0.75f, Engine::TweenTo::Fade(logo, 0, 0.5f).SetTarget(logo->GetSceneObject()));
  seq.Insert(0.75f, Engine::TweenTo::Fade(logoScreen, 0, 0.5f).SetTarget(logoScreen->GetSceneObject()));
  seq.OnComplete([screen = Engine::Handle<Engine::Image>(logoScreen)] {
    if (screen) screen->GetSceneObject()->SetActive(false);
  });
  seq.SetTarget(logoScreen->GetSceneObject());
}

bool LoadingScreen::ReadyToHide() const {
  const bool finished = Game.FinishedEverything && Game.FinishedEverything();
  const bool prestiging = Game.PrestigeInProgress && Game.PrestigeInProgress();
  const bool worldLoading = Game.WorldLoading && Game.WorldLoading();
  return finished && !prestiging && !worldLoading;
}

void LoadingScreen::UpdateLoadingScreen() {
  // The tolerance is so small that only exactly 1 passes, which MoveTowards does deliver. The test
  // precedes the step below, so a bar filled in this frame stays visible at least until the next
  // update.
  if (std::abs(CurrentDisplayProgress - 1.0f) < std::numeric_limits<float>::denorm_min() && ReadyToHide()) {
    Hide();
    return;
  }
  // Per frame, not per second: the floor alone fills the bar in 100 frames.
  MinProgress = MoveTowards(MinProgress, 1, 0.01f);
  CurrentDisplayProgress = MoveTowards(CurrentDisplayProgress, std::max(CurrentProgress, MinProgress), 0.1f);
  if (Engine::SceneObject* bar = LoadingProgressBar.Get()) bar->Rect.AnchorMax = {std::min(1.0f, CurrentDisplayProgress), 1};
}

void LoadingScreen::Show() {
  if (Engine::Canvas* canvas = LoadingCanvas.Get()) canvas->SetEnabled(true);
}

void LoadingScreen::Hide() {
  if (Engine::Canvas* canvas = LoadingCanvas.Get()) canvas->SetEnabled(false);
}

bool LoadingScreen::IsShowing() const {
  const Engine::Canvas* canvas = LoadingCanvas.Get();
  return canvas && canvas->IsActiveAndEnabled();
}

void LoadingScreen::SetLoadingText(std::string_view text) {
  if (Engine::TextLabel* label = LoadingText.Get()) label->SetText(text);
}

const std::string& LoadingScreen::GetLoadingText() const {
  const Engine::TextLabel* label = LoadingText.Get();
  return label ? label->GetText() : kEmpty;
}

void LoadingScreen::SetPlayerId(std::string_view playerId) {
  if (Engine::TextLabel* label = PlayerId.Get()) label->SetText("ID: " + std::string(playerId));
}

}  // namespace Scripts::UI
