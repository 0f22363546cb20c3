#pragma once
// Easing curves: the standard Penner set. Evaluate takes the position 0..1 and
// returns the eased position (elastic and back may leave 0..1).
#include "engine/fields/enum_names.h"

namespace Engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};
VH_ENUM_NAMES(Ease, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InQuart,
              OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo, InCirc, OutCirc, InOutCirc,
              InElastic, OutElastic, InOutElastic, InBack, OutBack, InOutBack, InBounce, OutBounce, InOutBounce)

// The library's default ease for tweens (sequences default to Linear).
inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr float kEaseDefault = -1.f;           // the ease's own default parameter
inline constexpr float kDefaultOvershoot = 1.70158f;  // back
inline constexpr float kDefaultAmplitude = 1.f;       // elastic
inline constexpr float kDefaultPeriod = 0.f;          // elastic; 0 picks 0.3 (0.45 in-out)

// `overshootOrAmplitude`: the back overshoot, or the elastic amplitude (below 1
// counts as 1); kEaseDefault picks 1.70158 for back and 1 for elastic.
// `period`: the elastic period (0: the default).
float EaseValue(Ease ease, float t, float overshootOrAmplitude = kEaseDefault, float period = kDefaultPeriod);

}  // namespace Engine
