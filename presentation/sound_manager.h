#pragma once
// SoundManager: the app-lifetime sound service. It reads the sound
// definitions and clips of the content package "common", loops the game
// music once the game has loaded, and plays short effects by name on a pool
// of audio-source objects. Volumes follow the account's music and effects
// settings.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/content_package.h"
#include "engine/core/handle.h"
#include "engine/fields/fields.h"
#include "toolkit/event.h"
#include "toolkit/singleton.h"

namespace Scripts {

// A designer sound: a clip with its own volume and pitch factors.
struct Sound {
  static constexpr std::string_view AssetType = "SoundDefinition";
  std::string Clip;  // a clip asset of the same package
  float Volume = 1;
  float Pitch = 1;
  VH_FIELDS(Sound, Clip, Volume, Pitch)
};

class SoundManager : public Orrindale::Singleton<SoundManager> {
  VH_COMPONENT(SoundManager, Orrindale::Singleton<SoundManager>)

 public:
  static constexpr std::string_view BundleId = "common";
  static constexpr const char* MusicName = "game_music";
  static constexpr int PreparedSources = 5;

  struct LoadedSound {
    Engine::Audio::AudioClipPtr Clip;
    float Volume = 1;
    float Pitch = 1;
  };

  Engine::Handle<Engine::SceneObject> AudioSourceParent;
  Engine::Handle<Engine::SceneObject> AudioSourceTemplate;
  Engine::Content::ContentPackagePtr AssetBundle;
  std::map<std::string, LoadedSound, std::less<>> SoundDefinitions;
  std::map<std::string, Engine::Audio::AudioClipPtr, std::less<>> ClipDefinitions;
  bool Ready = false;

  SoundManager() = default;
  SoundManager(const SoundManager& other);

  // Reads the package's sounds and prepares the pool. Safe to call again.
  void Initialize();
  // Plays one effect; ignored before the game has loaded and for unknown names.
  void PlayOneShot(std::string_view soundName, std::optional<float> pitch = std::nullopt,
                   std::optional<float> volume = std::nullopt);
  // The game has loaded: music starts (the start-up sequence's event calls this).
  void OnGameLoaded();

  Engine::AudioSource* MusicSource() const;

  void Awake() override;
  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;

 private:
  Engine::Routine ReturnAfter(Engine::Handle<Engine::SceneObject> source, double seconds);
  Engine::AudioSource* TakeSource();
  Engine::Handle<Engine::SceneObject> music_;
  Orrindale::ListenerToken loadedToken_;
  bool initialized_ = false;
};

// The account's volumes (0 when there is no account record yet).
float MusicVolumeSetting();
float EffectsVolumeSetting();

}  // namespace Scripts
