#pragma once
// Tween shortcuts the screens share.
#include "engine/core/math.h"
#include "engine/tween/tween.h"
#include "engine/ui/material.h"

namespace Engine {
class SceneObject;
}

namespace Scripts::Orrindale {

class TweenExtensions {
 public:
  static Engine::Tween DOPunchLocalPosition(Engine::SceneObject* transform, Engine::Vector3 direction, float duration,
                                            int vibrato = 10, float elasticity = 1);
  static Engine::Tween DOShakeLocalPosition(Engine::SceneObject* transform, float duration, float strength = 1,
                                            int vibrato = 10, float randomness = 90, bool fadeOut = true);
  // Tweens the alpha of the material's colour ("_Color") to `target`.
  static Engine::Tween DoFade(Engine::MaterialPtr material, float target, float duration);
};

}  // namespace Scripts::Orrindale
