#include "screens/overlays/full_screen_fade.h"

#include "engine/tween/tween.h"
#include "engine/tween/tween_shortcuts.h"

namespace Scripts::UI {

void FullScreenFade::FadeIn() { FadeTo(CoverAlpha); }

void FullScreenFade::FadeOut() { FadeTo(0); }

void FullScreenFade::FadeTo(float alpha) {
  Engine::Image* cover = Cover.Get();
  if (!cover) return;
  // The newer fade wins instead of two fighting over the alpha.
  Engine::Tweens::Kill(cover->GetSceneObject());
  Engine::TweenTo::Fade(cover, alpha, FadeSeconds).SetTarget(cover->GetSceneObject());
}

}  // namespace Scripts::UI
