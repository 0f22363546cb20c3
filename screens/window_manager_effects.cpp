// The windows' open and close effects and the blocker's fades. Every tween
// here targets the object it moves (the window's or the blocker's), so the
// manager completes or kills them by target.
#include <string>

#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_shortcuts.h"
#include "screens/window_manager.h"

namespace Scripts::UI {

namespace {

// Must stay longer than nothing else here: the fade runs on its own clock, 0.3 s against 0.2 s for
// the pop and 0.12 s for the close, so the blocker can still be fading when a window effect has
// ended.
constexpr float kBlockerFadeSeconds = 0.3f;

// Takes a handle because it is called from tween callbacks, by which time the object may have been
// destroyed; a dead handle is skipped.
void SetScale(const Engine::Handle<Engine::SceneObject>& object, float s) {
  if (Engine::SceneObject* o = object.Get()) o->Rect.LocalScale = {s, s, s};
}

}  // namespace

// Completing, unlike killing, also runs the completion callback. A close still in progress
// therefore goes through FinishHide inside this call, which is why ShowWindow activates the window
// again afterwards.
void WindowManager::CompleteWindowEffects(Window& window) { Engine::Tweens::Complete(window.GetSceneObject()); }

void WindowManager::CompleteBlockerEffects() {
  if (Engine::SceneObject* blocker = BlockerObject()) Engine::Tweens::Complete(blocker);
}

// The tween fades the image but is targeted at its scene object, the key that both Kill here and
// CompleteBlockerEffects use. HideWindow passes false for stopRunning because it has already
// completed any running fade.
void WindowManager::FadeBlocker(float alpha, bool stopRunning) {
  Engine::Image* blocker = Blocker.Get();
  if (!blocker) return;
  if (stopRunning) Engine::Tweens::Kill(blocker->GetSceneObject());
  Engine::TweenTo::Fade(blocker, alpha, kBlockerFadeSeconds).SetTarget(blocker->GetSceneObject());
}

// FadeIn and ScaleIn share one effect. Nothing here stops a running tween, so ShowWindow completes
// the window's effects first.
void WindowManager::PlayTweenIn(Window* window) {
  if (!window) return;
  Engine::SceneObject* object = window->GetSceneObject();
  switch (window->TweenInType) {
    case WindowTweenIns::None:
      if (Engine::CanvasGroup* group = window->GroupComponent()) group->SetAlpha(1);
      return;
    case WindowTweenIns::FadeIn:
    case WindowTweenIns::ScaleIn: {
      object->Rect.LocalScale = Engine::Vector3::One();
      if (Engine::CanvasGroup* group = window->GroupComponent()) group->SetAlpha(0);
      // A small pop: 0.98 at once, up to 1.05, back to 1 (0.2 s in all), while
      // the window fades in.
      Engine::Sequence seq = Engine::Tweens::NewSequence();
      if (Engine::CanvasGroup* group = window->GroupComponent())
        seq.Insert(0, Engine::TweenTo::Fade(group, 1, 0.05f).SetTarget(object));
      object->Rect.LocalScale = {0.98f, 0.98f, 0.98f};
      seq.Insert(0, Engine::TweenTo::Scale(object, 1.05f, 0.1f));
      seq.Insert(0.1f, Engine::TweenTo::Scale(object, 1, 0.1f));
      seq.OnComplete([target = Engine::Handle<Engine::SceneObject>(object)] { SetScale(target, 1); });
      seq.SetTarget(object);
      return;
    }
  }
  Engine::Log::Error("Window open effect out of range: " + std::to_string(static_cast<int>(window->TweenInType)));
}

void WindowManager::PlayTweenOut(Window* window, std::function<void()> onComplete) {
  if (!window) return;
  Engine::SceneObject* object = window->GetSceneObject();
  switch (window->TweenOutType) {
    case WindowTweenOuts::None:
      if (Engine::CanvasGroup* group = window->GroupComponent()) group->SetAlpha(0);
      if (onComplete) onComplete();
      return;
    case WindowTweenOuts::FadeOut:
    case WindowTweenOuts::ScaleOut: {
      // A close started again replaces the running effect, so the finish runs once.
      Engine::Tweens::Kill(object);
      // The kill can leave the window mid-pop, say at scale 1.03 and partly transparent, so scale
      // and alpha are both reset before the close starts from full size.
      object->Rect.LocalScale = Engine::Vector3::One();
      Engine::Sequence seq = Engine::Tweens::NewSequence();
      seq.Insert(0, Engine::TweenTo::Scale(object, 0.5f, 0.12f));
      if (Engine::CanvasGroup* group = window->GroupComponent()) {
        group->SetAlpha(1);
        seq.Insert(0, Engine::TweenTo::Fade(group, 0, 0.08f).SetTarget(object));
      }
      // Runs when the longest tween ends, at 0.12 s; the fade is done by 0.08 s. The scale is left
      // at 0, and ShowWindow sets it back to 1 before the window is shown again.
      seq.OnComplete([target = Engine::Handle<Engine::SceneObject>(object), onComplete = std::move(onComplete)] {
        SetScale(target, 0);
        if (onComplete) onComplete();
      });
      seq.SetTarget(object);
      return;
    }
  }
  Engine::Log::Error("Window close effect out of range: " + std::to_string(static_cast<int>(window->TweenOutType)));
}

}  // namespace Scripts::UI
