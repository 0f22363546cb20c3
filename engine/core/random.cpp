/*
 * Runs one shared generator whose 128-bit state is expanded from a 32-bit seed, and derives
 * floats, integers and points from its outputs. Without InitState the seed comes from the clock at
 * first use; the same seed and order of calls repeat the sequence.
 */
#include "engine/core/random.h"

#include <chrono>
#include <cmath>

namespace Engine {
namespace {

// xoshiro128** state.
struct State {
  uint32_t s[4];
};

uint32_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

State Seeded(uint32_t seed) {
  State st{};
  uint64_t x = seed;
  for (auto& v : st.s) v = SplitMix(x);
  return st;
}

State& TheState() {
  static State st = Seeded(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return st;
}

inline uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void Random::InitState(uint32_t seed) { TheState() = Seeded(seed); }

uint32_t Random::NextUInt() {
  uint32_t* s = TheState().s;
  const uint32_t result = Rotl(s[1] * 5, 7) * 9;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

float Random::Value() {
  // 24 bits over 2^24 - 1 reaches both 0 and 1.
  return static_cast<float>(NextUInt() >> 8) / static_cast<float>(0xFFFFFF);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Taken in 64 bits because the difference can exceed an int. Range(2, 5) has span 3, so an
  // output of 10 gives 2 + 10 % 3 = 3.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(NextUInt() % span));
}

Vector2 Random::InsideUnitCircle() {
  // Points outside the circle are drawn again, so the number of outputs used varies per call.
  for (;;) {
    Vector2 v{Range(-1.f, 1.f), Range(-1.f, 1.f)};
    if (v.SqrMagnitude() <= 1.f) return v;
  }
}

}  // namespace Engine
