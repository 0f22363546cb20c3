/*
 * Mixes the registered voices into device samples, or only moves them on in time when the device
 * does not do so itself. One mutex guards the voice list and the voices' contents; MixLocked
 * expects it to be held already, while the other methods that touch voices take it themselves.
 * Both paths advance through Move, so clips end and loop by the same rule.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/time.h"

namespace Engine::Audio {
namespace {
struct SystemState {
  std::mutex Mutex;
  std::vector<Voice*> Voices;
  std::unique_ptr<AudioDevice> Device = std::make_unique<NullAudioDevice>();
  std::vector<float> Scratch;
};
// Never destroyed: sources still alive during shutdown unregister safely.
SystemState& State() {
  static SystemState* s = new SystemState;
  return *s;
}

// Moves one voice on by `frames` of its clip; stops it at the end unless it loops.
void Move(Voice& v, double frames) {
  // With 1000 frames, position 990 and a step of 25, a looping voice lands on 15 and keeps the
  // overshoot; any other stops at 1000.
  const double total = static_cast<double>(v.Clip->FrameCount());
  v.Position += frames;
  if (v.Position < total) return;
  if (v.Loop && total > 0) {
    v.Position = std::fmod(v.Position, total);
  } else {
    v.Position = total;
    v.Playing = false;
  }
}

bool Audible(const Voice& v) { return v.Playing && v.Clip && v.Clip->FrameCount() > 0; }
}  // namespace

void AudioSystem::Install(std::unique_ptr<AudioDevice> device) {
  {
    std::lock_guard lock(State().Mutex);
    State().Device = device ? std::move(device) : std::make_unique<NullAudioDevice>();
  }
  Application::AddSystem(FramePhase::Tweens, [](float) {
    // A realtime device moves voices while mixing, so advancing them here as well would play them
    // too fast.
    if (!Device().Realtime()) Advance(Time::UnscaledDeltaTime());
  });
}

AudioDevice& AudioSystem::Device() { return *State().Device; }
std::mutex& AudioSystem::Lock() { return State().Mutex; }

void AudioSystem::Register(Voice* voice) {
  std::lock_guard lock(State().Mutex);
  State().Voices.push_back(voice);
}

void AudioSystem::Unregister(Voice* voice) {
  std::lock_guard lock(State().Mutex);
  std::erase(State().Voices, voice);
}

void AudioSystem::Advance(float seconds) {
  // Written as a negation so that NaN is turned away along with zero and negative times.
  if (!(seconds > 0)) return;
  std::lock_guard lock(State().Mutex);
  // Half a second of a 44100 Hz clip at pitch 2 moves 44100 clip frames.
  for (Voice* v : State().Voices)
    if (Audible(*v)) Move(*v, static_cast<double>(seconds) * v->Clip->SampleRate * std::max(0.f, v->Pitch));
}

void AudioSystem::MixLocked(int16_t* out, int frames, int rate, int channels) {
  SystemState& s = State();
  const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(channels);
  if (s.Scratch.size() < n) s.Scratch.resize(n);  // grows once to the device's buffer
  std::fill(s.Scratch.begin(), s.Scratch.begin() + static_cast<std::ptrdiff_t>(n), 0.f);
  for (Voice* v : s.Voices) {
    if (!Audible(*v)) continue;
    const AudioClip& clip = *v->Clip;
    // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz device at pitch 1 steps by 0.5,
    // so each clip frame is used twice.
    const double step = static_cast<double>(clip.SampleRate) / rate * std::max(0.f, v->Pitch);
    const size_t total = clip.FrameCount();
    const float gain = std::clamp(v->Volume, 0.f, 1.f) / 32768.f;
    // Move can stop the voice partway through the buffer; the remaining frames then get nothing
    // from it.
    for (int f = 0; f < frames && v->Playing; ++f) {
      const size_t i = std::min(static_cast<size_t>(v->Position), total - 1);
      for (int c = 0; c < channels; ++c) {
        // A mono clip feeds every output channel, and a stereo clip on a mono output is heard
        // through its first channel only.
        const int src = clip.Channels == 1 ? 0 : std::min(c, clip.Channels - 1);
        s.Scratch[static_cast<size_t>(f * channels + c)] +=
            clip.Samples[i * static_cast<size_t>(clip.Channels) + static_cast<size_t>(src)] * gain;
      }
      Move(*v, step);
    }
  }
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(s.Scratch[i], -1.f, 1.f) * 32767.f));
}

size_t AudioSystem::VoiceCount() {
  std::lock_guard lock(State().Mutex);
  return State().Voices.size();
}

size_t AudioSystem::PlayingCount() {
  std::lock_guard lock(State().Mutex);
  size_t n = 0;
  for (Voice* v : State().Voices) n += Audible(*v) ? 1 : 0;
  return n;
}

}  // namespace Engine::Audio
