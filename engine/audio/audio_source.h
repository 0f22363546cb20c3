#pragma once
// AudioSource: a component that plays one clip at a time, once or looping,
// with its own volume (0..1) and pitch (playback speed). Disabling the
// component or its object stops it.
#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

namespace Engine {

class AudioSource : public Component {
  VH_COMPONENT(AudioSource, Component)

 public:
  std::string ClipName;  // a clip of the loaded packages, looked up on Play
  float Volume = 1;
  float Pitch = 1;
  bool Loop = false;
  VH_FIELDS(AudioSource, ClipName, Volume, Pitch, Loop)

  AudioSource();
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  void SetClip(Audio::AudioClipPtr clip);
  const Audio::AudioClipPtr& Clip() const { return clip_; }
  // Starts the clip from its beginning with the current volume, pitch and loop.
  void Play();
  // Plays `clip` once (it becomes the source's clip).
  void PlayOnce(Audio::AudioClipPtr clip, float volume, float pitch);
  void Stop();
  bool IsPlaying() const;
  // Seconds into the clip.
  float Time() const;
  // Pushes Volume, Pitch and Loop to a playing voice.
  void SetVolume(float volume);
  void SetPitch(float pitch);

  void OnDisable() override { Stop(); }

 private:
  void Push();
  Audio::AudioClipPtr clip_;
  std::unique_ptr<Audio::Voice> voice_;
};

void RegisterAudioComponents();

}  // namespace Engine
