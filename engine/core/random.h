#pragma once
// The engine's shared, seedable random source (main thread). The game's
// seeded bundle generator is separate and lives with the reward bundles.
#include <cstdint>

#include "engine/core/math.h"

namespace Engine {

class Random {
 public:
  static void InitState(uint32_t seed);
  static float Value();                       // [0, 1], both ends included
  static float Range(float min, float max);   // [min, max], both ends included
  static int Range(int min, int max);         // [min, max), max excluded; min when max <= min
  static Vector2 InsideUnitCircle();
  static uint32_t NextUInt();
};

}  // namespace Engine
