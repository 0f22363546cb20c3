/*
 * Builds the 44-byte WAV header one byte at a time, lowest byte first, so the result does not
 * depend on the host's byte order. Its sizes come from the promised sample count, so the caller
 * must append exactly that many samples afterwards.
 */
#include "tools/content/wav_writer.h"

namespace ContentTool {
namespace {

void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

void PutWavHeader(std::vector<uint8_t>& out, uint32_t rate, uint32_t samples) {
  const uint32_t dataBytes = samples * 2;
  PutTag(out, "RIFF");
  // Counts everything after these first 8 bytes.
  Put(out, 36 + dataBytes, 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put(out, 16, 4);
  Put(out, 1, 2);  // PCM
  Put(out, 1, 2);  // mono
  Put(out, rate, 4);
  Put(out, rate * 2, 4);  // bytes a second
  Put(out, 2, 2);         // bytes a frame
  Put(out, 16, 2);        // bits a sample
  PutTag(out, "data");
  Put(out, dataBytes, 4);
}

}  // namespace ContentTool
