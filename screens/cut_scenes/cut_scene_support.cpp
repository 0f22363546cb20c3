/*
 * Small helpers for fading graphics, playing skeleton animations and running callbacks; those that
 * take graphics skip null ones, so a scene may pass parts it lacks.
 */
#include "screens/cut_scenes/cut_scene_support.h"

#include <utility>

#include "engine/tween/tween.h"
#include "engine/tween/tween_shortcuts.h"

namespace Scripts::UI::CutScenes {

void FadeTo(Engine::Graphic* graphic, float alpha, float seconds) {
  if (!graphic) return;
  // An older fade still running would fight the new one over the same alpha.
  Engine::Tweens::Kill(graphic);
  Engine::TweenTo::Fade(graphic, alpha, seconds);
}

void FadeToggle(bool& shown, std::initializer_list<Engine::Graphic*> graphics, float seconds) {
  // Flipped before the fades, so the flag holds the state being faded to, not the one on screen.
  shown = !shown;
  for (Engine::Graphic* graphic : graphics) FadeTo(graphic, shown ? 1.f : 0.f, seconds);
}

void MakeTransparent(std::initializer_list<Engine::Graphic*> graphics) {
  for (Engine::Graphic* graphic : graphics) {
    if (!graphic) continue;
    Engine::Tweens::Kill(graphic);
    graphic->SetAlpha(0);
  }
}

bool PlayFromStart(Engine::SkeletonGraphic* graphic, std::string_view animation) {
  if (!graphic || !graphic->IsValid()) return false;
  Engine::Skeletal::AnimationState* state = graphic->GetAnimationState();
  state->ClearTracks();
  // Clears what the last animation left behind, as the new one may not key every bone.
  graphic->GetSkeleton()->SetToSetupPose();
  graphic->TimeScale = 1;
  const bool playing = state->SetAnimation(0, animation, false) != nullptr;
  // Applies the first pose at once instead of leaving the old one up until the next update.
  graphic->ApplyPose();
  return playing;
}

void SetTimeScale(std::initializer_list<Engine::SkeletonGraphic*> graphics, float scale) {
  for (Engine::SkeletonGraphic* graphic : graphics)
    if (graphic) graphic->TimeScale = scale;
}

float TurnRay(float degrees, float degreesPerSecond, float dt) {
  degrees += degreesPerSecond * dt;
  // Takes off one turn at most: 350 plus 90 a second for 0.2 seconds is 368, which becomes 8.
  if (degrees > 360) degrees -= 360;
  return degrees;
}

void FireOnce(std::function<void()>& slot) {
  // Emptied before the call, so the callback can fill the slot again or come back here without
  // running twice.
  std::function<void()> callback = std::exchange(slot, nullptr);
  if (callback) callback();
}

}  // namespace Scripts::UI::CutScenes
