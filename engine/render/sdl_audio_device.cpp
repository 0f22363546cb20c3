/*
 * Opens the SDL output and connects it to the audio system in both directions. SDL2_mixer calls
 * Fill whenever it needs sound, and Fill has AudioSystem mix straight into the stream;
 * DecodeWithMixer turns encoded bytes into clips for the audio system. The returned device object
 * owns the set-up and undoes it when destroyed.
 */
#include "engine/render/sdl_audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/log.h"

namespace Engine {
namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 2;

void Fill(void*, Uint8* stream, int bytes) {
  std::lock_guard lock(Audio::AudioSystem::Lock());
  // Converts bytes to stereo frames of two 16-bit samples: 4096 bytes are 1024 frames.
  Audio::AudioSystem::MixLocked(reinterpret_cast<int16_t*>(stream), bytes / (2 * kChannels), kRate, kChannels);
}

// SDL2_mixer converts what it decodes to the opened format: 16-bit stereo at kRate.
Audio::AudioClipPtr DecodeWithMixer(std::string_view bytes, std::string_view name, std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes the mixer close `rw`, on failure too.
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) {
    error = Mix_GetError();
    return nullptr;
  }
  auto clip = std::make_shared<Audio::AudioClip>();
  clip->Name = std::string(name);
  clip->SampleRate = kRate;
  clip->Channels = kChannels;
  const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
  // alen counts bytes, hence the halving; the samples are copied, so the chunk can be freed.
  clip->Samples.assign(samples, samples + chunk->alen / 2);
  Mix_FreeChunk(chunk);
  return clip;
}

class SdlAudioDevice final : public Audio::AudioDevice {
 public:
  ~SdlAudioDevice() override {
    // Unhooked before the device closes, so that Fill is not called during the teardown.
    Mix_HookMusic(nullptr, nullptr);
    Audio::SetExtraDecoder(nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::string_view Name() const override { return "sdl"; }
  bool Realtime() const override { return true; }
};
}  // namespace

std::unique_ptr<Audio::AudioDevice> OpenSdlAudioDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::WarningF("No audio output ({}); sounds stay silent", SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, 1024) != 0) {
    Log::WarningF("No audio output ({}); sounds stay silent", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // Installed after the device is open, because Mix_LoadWAV_RW needs the opened format to convert
  // to.
  Audio::SetExtraDecoder(&DecodeWithMixer);
  Mix_HookMusic(&Fill, nullptr);
  return std::make_unique<SdlAudioDevice>();
}

}  // namespace Engine
