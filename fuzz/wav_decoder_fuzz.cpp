// Sounds come from downloaded content packages: the WAV decoder refuses
// anything malformed with a reason, and what it accepts is a clip whose
// samples match its frame count, channels and rate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto clip = Engine::Audio::DecodeWav(bytes, "fuzz", error);
  if (!clip) {
    if (error.empty()) std::abort();  // a refusal names its reason
    return 0;
  }
  if (clip->Channels <= 0 || clip->SampleRate <= 0) std::abort();
  if (clip->Samples.size() % static_cast<size_t>(clip->Channels) != 0) std::abort();
  volatile int64_t sum = 0;
  for (int16_t s : clip->Samples) sum = sum + s;
  (void)clip->Length();
  return 0;
}
