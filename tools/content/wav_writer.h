#pragma once
// 16-bit mono PCM WAV bytes: the header and the samples, for the sounds the
// content build makes.
#include <cstdint>
#include <vector>

namespace ContentTool {

// Appends the RIFF/WAVE header of `samples` 16-bit mono samples at `rate` Hz.
void PutWavHeader(std::vector<uint8_t>& out, uint32_t rate, uint32_t samples);
// Appends one sample, little-endian.
inline void PutWavSample(std::vector<uint8_t>& out, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  out.push_back(static_cast<uint8_t>(bits & 0xff));
  out.push_back(static_cast<uint8_t>(bits >> 8));
}

}  // namespace ContentTool
