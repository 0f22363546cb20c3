/*
 * Renders one sine tone, gliding in a straight line from the start to the end frequency, into a
 * complete WAV held in memory. Rate, length and volume are clamped rather than rejected, so there
 * is no error path.
 */
#include "tools/content/tone_wav.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/content/wav_writer.h"

namespace ContentTool {

std::vector<uint8_t> MakeToneWav(const ToneSpec& spec) {
  const int rate = std::clamp(spec.SampleRate, 8000, 48000);
  const auto samples = static_cast<uint32_t>(std::clamp(spec.Seconds, 0.01, 10.0) * rate);
  const double end = spec.EndFrequency > 0 ? spec.EndFrequency : spec.Frequency;
  const double volume = std::clamp(spec.Volume, 0.0, 1.0);
  const uint32_t dataBytes = samples * 2;
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutWavHeader(out, static_cast<uint32_t>(rate), samples);
  // Ten milliseconds, 220 samples at 22050 Hz, or a quarter of a shorter clip, so the two ramps
  // never overlap.
  const uint32_t fade = std::max<uint32_t>(1, std::min<uint32_t>(samples / 4, static_cast<uint32_t>(rate / 100)));
  double phase = 0;
  for (uint32_t i = 0; i < samples; ++i) {
    double t = static_cast<double>(i) / samples;
    // Summed rather than computed from t, which keeps the wave continuous while the frequency
    // changes.
    phase += 2 * std::numbers::pi * (spec.Frequency + (end - spec.Frequency) * t) / rate;
    double envelope = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(samples - i) / fade});
    auto value = static_cast<int16_t>(std::lround(std::sin(phase) * envelope * volume * 32767));
    PutWavSample(out, value);
  }
  return out;
}

}  // namespace ContentTool
