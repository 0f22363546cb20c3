/*
 * Drives one mixer voice from the component's public fields. The voice is shared with the audio
 * device's thread, so it is read and written under AudioSystem::Lock, while clip_ and the public
 * fields stay outside that lock. Play copies the fields into the voice, and later direct edits
 * reach it only through the next Play, SetVolume or SetPitch.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"

namespace Engine {

AudioSource::AudioSource() : voice_(std::make_unique<Audio::Voice>()) { Audio::AudioSystem::Register(voice_.get()); }

// The copy shares the clip but gets a fresh voice, so copying a playing source gives a silent one.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      ClipName(other.ClipName),
      Volume(other.Volume),
      Pitch(other.Pitch),
      Loop(other.Loop),
      clip_(other.clip_),
      voice_(std::make_unique<Audio::Voice>()) {
  Audio::AudioSystem::Register(voice_.get());
}

// Unregistering comes before voice_ is freed and waits for a running mix, so the mixer does not
// keep a dangling pointer.
AudioSource::~AudioSource() { Audio::AudioSystem::Unregister(voice_.get()); }

void AudioSource::SetClip(Audio::AudioClipPtr clip) {
  clip_ = std::move(clip);
  std::lock_guard lock(Audio::AudioSystem::Lock());
  voice_->Playing = false;
  voice_->Clip = clip_;
  voice_->Position = 0;
}

// Callers must hold the lock; taking it here would lock a non-recursive mutex twice.
void AudioSource::Push() {
  voice_->Volume = std::clamp(Volume, 0.f, 1.f);
  voice_->Pitch = std::max(0.f, Pitch);
  voice_->Loop = Loop;
}

void AudioSource::Play() {
  // Looked up before locking, so decoding does not hold up the mixer. ClipName counts only while
  // no clip is set.
  if (!clip_ && !ClipName.empty()) clip_ = Audio::ClipLibrary::Find(ClipName);
  std::lock_guard lock(Audio::AudioSystem::Lock());
  voice_->Clip = clip_;
  voice_->Position = 0;
  Push();
  voice_->Playing = clip_ != nullptr;
  ++voice_->Plays;
}

void AudioSource::PlayOnce(Audio::AudioClipPtr clip, float volume, float pitch) {
  clip_ = std::move(clip);
  Volume = volume;
  Pitch = pitch;
  Loop = false;
  Play();
}

void AudioSource::Stop() {
  std::lock_guard lock(Audio::AudioSystem::Lock());
  // The position stays, so Time still tells where it stopped, but Play starts again from 0.
  voice_->Playing = false;
}

bool AudioSource::IsPlaying() const {
  std::lock_guard lock(Audio::AudioSystem::Lock());
  return voice_->Playing;
}

float AudioSource::Time() const {
  std::lock_guard lock(Audio::AudioSystem::Lock());
  return voice_->Clip && voice_->Clip->SampleRate > 0 ? static_cast<float>(voice_->Position / voice_->Clip->SampleRate) : 0.f;
}

void AudioSource::SetVolume(float volume) {
  Volume = volume;
  std::lock_guard lock(Audio::AudioSystem::Lock());
  Push();
}

void AudioSource::SetPitch(float pitch) {
  Pitch = pitch;
  std::lock_guard lock(Audio::AudioSystem::Lock());
  Push();
}

void RegisterAudioComponents() { ComponentRegistry::Register<AudioSource>(); }

}  // namespace Engine
