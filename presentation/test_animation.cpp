/*
 * Subscribes to the window's own show event, which starts the animation on track 0 and a coroutine
 * that hides the window.
 */
#include "presentation/test_animation.h"

namespace Scripts {

void TestAnimation::Initialize() {
  Window::Initialize();
  // The token check keeps a repeated Initialize from adding a second listener.
  if (!shown_) shown_ = OnShow += [this] { OnShown(); };
}

void TestAnimation::OnShown() {
  if (auto* g = Graphic.Get(); g && g->GetAnimationState()) g->GetAnimationState()->SetAnimation(0, Anim, false);
  StartRoutine(HideLater());
}

Engine::Routine TestAnimation::HideLater() {
  co_await Engine::Wait::Seconds(ShowSeconds);
  Hide();
}

}  // namespace Scripts
