/*
 * Offers punch, shake and fade tweens. The first two hand their arguments straight to the engine,
 * while the fade drives a material's alpha through a custom callback.
 */
#include "toolkit/ui/tween_extensions.h"

#include <memory>

#include "engine/tween/tween_shortcuts.h"

namespace Scripts::Orrindale {

Engine::Tween TweenExtensions::DOPunchLocalPosition(Engine::SceneObject* transform, Engine::Vector3 direction,
                                                    float duration, int vibrato, float elasticity) {
  return Engine::TweenTo::PunchPosition(transform, direction, duration, vibrato, elasticity);
}

Engine::Tween TweenExtensions::DOShakeLocalPosition(Engine::SceneObject* transform, float duration, float strength,
                                                    int vibrato, float randomness, bool fadeOut) {
  return Engine::TweenTo::ShakeLocalPosition(transform, duration, strength, vibrato, randomness, fadeOut);
}

Engine::Tween TweenExtensions::DoFade(Engine::MaterialPtr material, float target, float duration) {
  // Shared ownership keeps the starting alpha alive between callbacks, after this function has
  // returned.
  auto start = std::make_shared<float>(1.f);
  return Engine::Tweens::Custom(duration, [material, target, start](float e, int, bool capture) {
    if (!material) return;
    Engine::Color c = material->GetColor("_Color");
    // The start is read when the tween asks for it, not when the tween is created. From 1 to 0, e
    // = 0.25 gives 0.75.
    if (capture) *start = c.a;
    c.a = *start + (target - *start) * e;
    material->SetColor("_Color", c);
  });
}

}  // namespace Scripts::Orrindale
