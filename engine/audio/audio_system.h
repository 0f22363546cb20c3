#pragma once
// The audio mixer. Every AudioSource owns one voice registered here. A device
// either pulls mixed samples on its own thread (the SDL device) or, for the
// null device of headless runs and tests, the frame advances every playing
// voice by the real frame time, so a clip still ends when it would have.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace Engine::Audio {

struct Voice {
  AudioClipPtr Clip;
  double Position = 0;  // in clip frames
  float Volume = 1;
  float Pitch = 1;
  bool Loop = false;
  bool Playing = false;
  uint64_t Plays = 0;   // how many times Play started it
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual std::string_view Name() const = 0;
  // True when the device advances voices itself while it plays them.
  virtual bool Realtime() const = 0;
};

class NullAudioDevice final : public AudioDevice {
 public:
  std::string_view Name() const override { return "null"; }
  bool Realtime() const override { return false; }
};

class AudioSystem {
 public:
  // Installs the device (nullptr: the null device) and the per-frame step.
  static void Install(std::unique_ptr<AudioDevice> device);
  static AudioDevice& Device();

  static void Register(Voice* voice);
  static void Unregister(Voice* voice);
  // The lock the device's thread takes while it mixes.
  static std::mutex& Lock();

  // Null device: moves playing voices on by `seconds` of real time.
  static void Advance(float seconds);
  // Adds every playing voice into `out` (interleaved, `channels` 1 or 2) at
  // `rate`, advancing them. Called with Lock() held.
  static void MixLocked(int16_t* out, int frames, int rate, int channels);

  static size_t VoiceCount();
  static size_t PlayingCount();
};

}  // namespace Engine::Audio
