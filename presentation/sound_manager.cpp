/*
 * Loads named sounds and raw clips from one content package, then plays them through audio sources
 * borrowed from an object pool. Initialize fills both maps and prepares the pool; OnGameLoaded
 * calls it if nobody has, sets Ready and keeps one source for the looping music. PlayOneShot does
 * nothing until Ready is set, then borrows a source per effect, and a coroutine hands it back.
 * Both playback paths look in SoundDefinitions before ClipDefinitions, so a designer sound wins
 * over a raw clip of the same name.
 */
#include "presentation/sound_manager.h"

#include "backend/save_game.h"
#include "backend/ui/orr_asset_bundles.h"
#include "core/game.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "toolkit/object_pool.h"

namespace Scripts {
using Engine::Audio::AudioClipPtr;
using Engine::Audio::ClipLibrary;

float MusicVolumeSetting() { return SaveGame::GlobalData ? SaveGame::GlobalData->MusicVolume : 0.f; }
float EffectsVolumeSetting() { return SaveGame::GlobalData ? SaveGame::GlobalData->SFXVolume : 0.f; }

// Copies only the two scene references. The maps, the music handle and the listener token start
// empty, so a copy has to load its own sounds and never removes the original's listener.
SoundManager::SoundManager(const SoundManager& other)
    : Singleton(other), AudioSourceParent(other.AudioSourceParent), AudioSourceTemplate(other.AudioSourceTemplate) {}

void SoundManager::Awake() {
  Singleton::Awake();
  EnableUpdate();
  // Without a designer template the pooled sources are plain objects with one source each.
  if (!AudioSourceTemplate) {
    auto* templ = Engine::SceneObject::Create("AudioSource", GetSceneObject());
    templ->AddComponent<Engine::AudioSource>();
    templ->SetActive(false);
    AudioSourceTemplate = templ;
  }
  if (!AudioSourceParent) AudioSourceParent = Engine::SceneObject::Create("AudioSources", GetSceneObject());
}

void SoundManager::Start() {
  if (Game* game = Game::Instance()) loadedToken_ = game->GameLoaded += [this] { OnGameLoaded(); };
}

void SoundManager::OnDestroy() {
  // The game may already be gone at shutdown, and the token is empty if Start found no game.
  if (Game* game = Game::Instance(); game && loadedToken_) game->GameLoaded -= loadedToken_;
  Singleton::OnDestroy();
}

void SoundManager::Initialize() {
  initialized_ = true;
  auto it = Orrindale::OrrAssetBundles::Bundles.find(std::string(BundleId));
  // A bundle registered under this id is preferred; otherwise the package is looked up among the
  // loaded ones. If neither has it, both maps stay empty and the pool is still prepared.
  AssetBundle = it != Orrindale::OrrAssetBundles::Bundles.end() ? it->second : Engine::Content::LoadedPackages::Find(BundleId);
  // Cleared first because emplace keeps an existing entry: without this, a second call would warn
  // about each name and keep the old clips.
  SoundDefinitions.clear();
  ClipDefinitions.clear();
  if (AssetBundle) {
    for (const std::string& name : AssetBundle->AssetNames(ClipLibrary::AssetType)) {
      AudioClipPtr clip = ClipLibrary::FindIn(*AssetBundle, name);  // logs a clip that does not decode
      if (!clip) continue;
      if (!ClipDefinitions.emplace(name, clip).second) Engine::Log::WarningF("Duplicate key: {}", name);
    }
    for (auto& [name, sound] : AssetBundle->LoadAllAssets<Sound>()) {
      AudioClipPtr clip = sound->Clip.empty() ? nullptr : ClipLibrary::FindIn(*AssetBundle, sound->Clip);
      // An empty clip name and a clip that cannot be found end up here alike, so the entries
      // stored below have a clip and playback need not test for null.
      if (!clip) {
        Engine::Log::WarningF("Sound {}: no clip named \"{}\"", name, sound->Clip);
        continue;
      }
      if (!SoundDefinitions.emplace(name, LoadedSound{clip, sound->Volume, sound->Pitch}).second)
        Engine::Log::WarningF("Duplicate key: {}", name);
    }
  }
  if (auto* pool = Orrindale::ObjectPool::Instance())
    pool->PreparePool(AudioSourceTemplate, PreparedSources, AudioSourceParent);
}

Engine::AudioSource* SoundManager::TakeSource() {
  auto* pool = Orrindale::ObjectPool::Instance();
  // Null here means no pool or no object from it; callers then skip the sound.
  Engine::SceneObject* o = pool ? pool->Get(AudioSourceTemplate) : nullptr;
  if (!o) return nullptr;
  o->SetActive(true);
  return o->GetComponent<Engine::AudioSource>();
}

void SoundManager::OnGameLoaded() {
  if (!initialized_) Initialize();
  if (Ready) return;
  // Set before a source is taken, so effects work even if no music source can be had, and a
  // repeated event does not start the music twice.
  Ready = true;
  Engine::AudioSource* source = TakeSource();
  if (!source) return;
  music_ = source->GetSceneObject();
  source->Loop = true;
  source->Volume = MusicVolumeSetting();
  if (auto it = SoundDefinitions.find(MusicName); it != SoundDefinitions.end()) {
    source->SetClip(it->second.Clip);
    source->Pitch = it->second.Pitch;  // the music's own volume factor does not apply
  } else if (auto clip = ClipDefinitions.find(MusicName); clip != ClipDefinitions.end()) {
    source->SetClip(clip->second);
    source->Pitch = 1;
  } else {
    Engine::Log::Debug("Sounds ready; no game music in the package");
    return;  // a silent music source
  }
  source->Play();
  Engine::Log::DebugF("Sounds ready: {} sounds, {} clips, music {:.1f} s on {}", SoundDefinitions.size(),
                     ClipDefinitions.size(), source->Clip()->Length(), Engine::Audio::AudioSystem::Device().Name());
}

Engine::AudioSource* SoundManager::MusicSource() const {
  Engine::SceneObject* o = music_.Get();
  return o ? o->GetComponent<Engine::AudioSource>() : nullptr;
}

void SoundManager::Update(float) {
  // Reapplied each update, so a changed setting, or an account record that appears later, reaches
  // music that is already playing.
  if (Engine::AudioSource* music = MusicSource()) music->SetVolume(MusicVolumeSetting());
}

void SoundManager::PlayOneShot(std::string_view soundName, std::optional<float> pitch, std::optional<float> volume) {
  if (!Ready || soundName.empty()) return;
  AudioClipPtr clip;
  float finalPitch = pitch.value_or(1.f);
  // The factors multiply: a requested 0.5 with an effects setting of 0.8 gives 0.4, and a sound
  // whose own volume is 0.5 brings that to 0.2.
  float finalVolume = volume.value_or(1.f) * EffectsVolumeSetting();
  if (auto it = SoundDefinitions.find(soundName); it != SoundDefinitions.end()) {
    clip = it->second.Clip;
    finalPitch *= it->second.Pitch;
    finalVolume *= it->second.Volume;
  } else if (auto c = ClipDefinitions.find(soundName); c != ClipDefinitions.end()) {
    clip = c->second;
  } else {
    return;
  }
  Engine::AudioSource* source = TakeSource();
  if (!source) return;
  source->PlayOnce(clip, finalVolume, finalPitch);
  StartRoutine(ReturnAfter(source->GetSceneObject(), static_cast<double>(clip->Length()) + 0.1));
}

Engine::Routine SoundManager::ReturnAfter(Engine::Handle<Engine::SceneObject> source, double seconds) {
  co_await Engine::Wait::Seconds(seconds);
  // Both are checked again after the wait, since the pool or the source may have been destroyed
  // meanwhile.
  if (auto* pool = Orrindale::ObjectPool::Instance(); pool && source) pool->Return(source);
}

}  // namespace Scripts
