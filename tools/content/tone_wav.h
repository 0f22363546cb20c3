#pragma once
// Placeholder sounds: a short sine tone with a fade in and out, as 16-bit mono
// WAV bytes, so every sound name the game plays has a real file until the
// sound designer's recordings replace them.
#include <cstdint>
#include <vector>

namespace ContentTool {

struct ToneSpec {
  double Frequency = 880;   // Hz at the start
  double EndFrequency = 0;  // Hz at the end; 0 = same as Frequency
  double Seconds = 0.1;
  double Volume = 0.4;      // 0..1
  int SampleRate = 22050;
};

std::vector<uint8_t> MakeToneWav(const ToneSpec& spec);

}  // namespace ContentTool
