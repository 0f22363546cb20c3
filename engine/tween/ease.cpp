/*
 * Maps a position in a tween to an eased value. EaseValue first settles the default parameter,
 * then picks a closed formula, handing the bounce and elastic curves to helpers. In-out curves
 * join two halves that meet at 0.5. Nothing is stored between calls, and t isn't clamped in
 * general.
 */
#include "engine/tween/ease.h"

#include <cmath>

namespace Engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Four parabolas of equal curvature that meet at 1, the moments of impact. 7.5625 is 2.75 squared,
// so the first reaches 1 at t = 1 / 2.75; the later ones dip to 0.75, 0.9375 and 0.984375.
float OutBounce(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// The elastic curves' phase shift; an amplitude below 1 is raised to 1.
float ElasticShift(float& a, float p) {
  // The shift makes the sine start or end the curve exactly on its target. It needs 1 / a to be at
  // most 1 for asin; at a = 1 the formula gives p / 4. The raised amplitude goes back to the
  // caller through the reference.
  if (a < 1) {
    a = 1;
    return p / 4;
  }
  return p / (2 * kPi) * std::asin(1 / a);
}

// Penner's elastic with amplitude a and period p, on t in 0..1.
float InElastic(float t, float a, float p) {
  // The formula still has an amplitude of 2^-10 at t = 0, so the ends are returned exactly.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (p == 0) p = 0.3f;
  const float s = ElasticShift(a, p);
  t -= 1;
  return -(a * std::pow(2.f, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
}

float OutElastic(float t, float a, float p) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (p == 0) p = 0.3f;
  const float s = ElasticShift(a, p);
  return a * std::pow(2.f, -10 * t) * std::sin((t - s) * (2 * kPi) / p) + 1;
}

float InOutElastic(float t, float a, float p) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (p == 0) p = 0.3f * 1.5f;
  const float s = ElasticShift(a, p);
  // Maps t to -1..1, so that the growing half runs below 0 and the fading half above; both give
  // 0.5 at the join.
  t = t * 2 - 1;
  if (t < 0) return -0.5f * (a * std::pow(2.f, 10 * t) * std::sin((t - s) * (2 * kPi) / p));
  return a * std::pow(2.f, -10 * t) * std::sin((t - s) * (2 * kPi) / p) * 0.5f + 1;
}

}  // namespace

float EaseValue(Ease ease, float t, float o, float period) {
  // The range test relies on the three elastic values being neighbours in the enum. An explicit -1
  // can't be told from the default.
  if (o == kEaseDefault) o = ease >= Ease::InElastic && ease <= Ease::InOutElastic ? kDefaultAmplitude : kDefaultOvershoot;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      const float u = 2 * t - 2;
      return 0.5f * u * u * u + 1;
    }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: {
      const float u = t - 1;
      return 1 - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8 * t * t * t * t;
      const float u = t - 1;
      return 1 - 8 * u * u * u * u;
    }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: {
      const float u = t - 1;
      return u * u * u * u * u + 1;
    }
    case Ease::InOutQuint: {
      if (t < 0.5f) return 16 * t * t * t * t * t;
      const float u = 2 * t - 2;
      return 0.5f * u * u * u * u * u + 1;
    }
    // Without the test the curve would start at 2^-10, not 0.
    case Ease::InExpo: return t <= 0 ? 0 : std::pow(2.f, 10 * (t - 1));
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2.f, -10 * t);
    case Ease::InOutExpo:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      return t < 0.5f ? 0.5f * std::pow(2.f, 20 * t - 10) : 1 - 0.5f * std::pow(2.f, -20 * t + 10);
    // Needs t within -1..1, as the root of a negative number is NaN.
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: {
      const float u = t - 1;
      return std::sqrt(1 - u * u);
    }
    case Ease::InOutCirc:
      if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
      return 0.5f * (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1);
    case Ease::InElastic: return InElastic(t, o, period);
    case Ease::OutElastic: return OutElastic(t, o, period);
    case Ease::InOutElastic: return InOutElastic(t, o, period);
    case Ease::InBack: return t * t * ((o + 1) * t - o);
    case Ease::OutBack: {
      const float u = t - 1;
      return u * u * ((o + 1) * u + o) + 1;
    }
    case Ease::InOutBack: {
      // Each half is scaled by 0.5, so the overshoot is enlarged to keep the dip near 0.1, as in
      // InBack.
      const float s = o * 1.525f;
      float u = t * 2;
      if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
      u -= 2;
      return 0.5f * (u * u * ((s + 1) * u + s) + 2);
    }
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) * 0.5f : OutBounce(2 * t - 1) * 0.5f + 0.5f;
  }
  return t;
}

}  // namespace Engine
