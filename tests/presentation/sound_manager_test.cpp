// The sound manager: nothing before the game has loaded, looping music at the
// music setting, effects on a pool that grows, designer volume and pitch.
#include <gtest/gtest.h>

#include "backend/save_game.h"
#include "backend/ui/orr_asset_bundles.h"
#include "engine/audio/audio_system.h"
#include "engine/content/package_file.h"
#include "presentation/sound_manager.h"
#include "tests/presentation/presentation_fixture.h"
#include "tests/support/test_support.h"
#include "toolkit/object_pool.h"

namespace {
using namespace Scripts;

// Runs the sound manager on a package built in memory, with a real object pool and no audio files.
// The pool's free count shows how many sources are in use. Tests call OnGameLoaded themselves,
// since the state before it is a case of its own.
class SoundManagerTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Audio::AudioSystem::Install(nullptr);
    // The clip library outlives a test, so it is emptied here and again in TearDown.
    Engine::Audio::ClipLibrary::Clear();
    Engine::Content::PackageWriter writer("common");
    writer.AddAsset("Sound", "button_click", PresentationTest::Wav(0.2f));
    writer.AddAsset("Sound", "game_music", PresentationTest::Wav(1.0f));
    // Carries the RIFF and WAVE marks in the right places but has no format or data chunk, so it
    // fails in decoding.
    writer.AddAsset("Sound", "broken", std::string_view("RIFF....WAVEjunk"));
    // A definition adds volume and pitch to a clip stored under another name; soft_click has no
    // sound data of its own.
    writer.AddAsset("SoundDefinition", "soft_click", std::string_view(R"({"Clip": "button_click", "Volume": 0.5, "Pitch": 1.2})"));
    std::string error;
    package = Engine::Content::ContentPackage::FromBytes(writer.Serialize(), error);
    ASSERT_TRUE(package) << error;
    // The package has to be registered before Initialize, which reads the clips from it.
    Scripts::Orrindale::OrrAssetBundles::Bundles["common"] = package;
    SaveGame::GlobalData = GlobalData::NewAccount();
    auto* services = Engine::SceneObject::Create("Services");
    pool = Engine::SceneObject::Create("ObjectPool", services)->AddComponent<Scripts::Orrindale::ObjectPool>();
    sounds = Engine::SceneObject::Create("SoundManager", services)->AddComponent<SoundManager>();
    Frames(1);
    sounds->Initialize();
  }
  void TearDown() override {
    Scripts::Orrindale::OrrAssetBundles::Bundles.clear();
    SaveGame::GlobalData.reset();
    Engine::Audio::ClipLibrary::Clear();
    EngineTest::TearDown();
  }
  int Free() { return pool->FreeCount(sounds->AudioSourceTemplate); }
  // Call it only after OnGameLoaded, because it dereferences the music source, which is null until
  // then. Returns null when no effect source is active.
  Engine::AudioSource* LastTaken() {
    // The most recently activated source under the pool's holder.
    Engine::AudioSource* found = nullptr;
    // Later children overwrite earlier ones, so the result is the last active one in child order.
    // The tests call it with a single effect playing, where that order does not matter.
    for (const auto& child : sounds->AudioSourceParent->Children())
      if (child->ActiveSelf() && child.get() != sounds->MusicSource()->GetSceneObject())
        found = child->GetComponent<Engine::AudioSource>();
    return found;
  }

  Engine::Content::ContentPackagePtr package;
  Scripts::Orrindale::ObjectPool* pool = nullptr;
  SoundManager* sounds = nullptr;
};

TEST_F(SoundManagerTest, ReadsTheCommonPackageAndSkipsAClipThatDoesNotDecode) {
  // Two of the three sounds remain, as the broken one is left out.
  EXPECT_EQ(sounds->ClipDefinitions.size(), 2u);
  EXPECT_TRUE(sounds->SoundDefinitions.contains("soft_click"));
  EXPECT_EQ(Free(), SoundManager::PreparedSources);
}

TEST_F(SoundManagerTest, NothingPlaysBeforeTheGameHasLoaded) {
  sounds->PlayOneShot("button_click");
  EXPECT_EQ(Free(), SoundManager::PreparedSources);
  EXPECT_EQ(sounds->MusicSource(), nullptr);
  EXPECT_EQ(Engine::Audio::AudioSystem::PlayingCount(), 0u);
}

TEST_F(SoundManagerTest, MusicLoopsAndFollowsTheSetting) {
  sounds->OnGameLoaded();
  Engine::AudioSource* music = sounds->MusicSource();
  ASSERT_NE(music, nullptr);
  Frames(25);  // 2.5 s of a 1 s clip
  EXPECT_TRUE(music->IsPlaying());
  // 2.5 s into a 1 s loop is two full rounds and 0.5 s.
  EXPECT_NEAR(music->Time(), 0.5f, 1e-3);
  SaveGame::GlobalData->MusicVolume = 0;
  // The setting is picked up during a frame, so one has to pass before the volume is read.
  Frames(1);
  EXPECT_FLOAT_EQ(music->Volume, 0.f);
  // Volume 0 silences the music without stopping it, so it can come back when the setting rises.
  EXPECT_TRUE(music->IsPlaying());
  SaveGame::GlobalData->MusicVolume = 1;
  Frames(1);
  EXPECT_FLOAT_EQ(music->Volume, 1.f);
}

TEST_F(SoundManagerTest, FourEffectsUseThePoolAndAFifthGrowsIt) {
  sounds->OnGameLoaded();
  EXPECT_EQ(Free(), 4);
  for (int i = 0; i < 4; ++i) sounds->PlayOneShot("button_click");
  EXPECT_EQ(Free(), 0);
  sounds->PlayOneShot("button_click");
  // The empty pool grew by ten and gave one away at once, leaving nine.
  EXPECT_EQ(Free(), 9);
  EXPECT_EQ(Engine::Audio::AudioSystem::PlayingCount(), 6u);  // five effects and the music
  Frames(4);  // 0.2 s clip + 0.1 s, and a frame to spare
  // The five finished sources came back to the nine free ones; the music keeps its own.
  EXPECT_EQ(Free(), 14);
  EXPECT_EQ(Engine::Audio::AudioSystem::PlayingCount(), 1u);
}

TEST_F(SoundManagerTest, DesignerVolumeAndPitchMultiplyTheSettingAndTheCall) {
  sounds->OnGameLoaded();
  sounds->PlayOneShot("soft_click");
  Engine::AudioSource* source = LastTaken();
  ASSERT_NE(source, nullptr);
  // The call gives no volume or pitch, so the definition's values come through unchanged.
  EXPECT_FLOAT_EQ(source->Volume, 0.5f);
  EXPECT_FLOAT_EQ(source->Pitch, 1.2f);
  Frames(4);  // the first source goes back to the pool
  SaveGame::GlobalData->SFXVolume = 0;
  // Pitch comes before volume in the arguments: 2 is the pitch, and the volume 0.8 times the
  // setting 0 gives 0.
  sounds->PlayOneShot("button_click", 2.f, 0.8f);
  source = LastTaken();
  EXPECT_FLOAT_EQ(source->Volume, 0.f);
  EXPECT_FLOAT_EQ(source->Pitch, 2.f);
}

TEST_F(SoundManagerTest, UnknownOrEmptyNamesDoNothingAndLogNothing) {
  sounds->OnGameLoaded();
  // Capturing starts after loading, so only what the three calls log is counted.
  TestSupport::LogCapture log;
  sounds->PlayOneShot("");
  sounds->PlayOneShot("no_such_sound");
  sounds->PlayOneShot("broken");
  EXPECT_EQ(Free(), 4);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SoundManagerTest, MusicDesignerPitchAppliesButNotItsVolume) {
  Engine::Content::PackageWriter writer("common");
  writer.AddAsset("Sound", "music_clip", PresentationTest::Wav(1.0f));
  // Here game_music is a definition that points at another clip, unlike the plain sound of that
  // name in SetUp.
  writer.AddAsset("SoundDefinition", "game_music", std::string_view(R"({"Clip": "music_clip", "Volume": 0.5, "Pitch": 1.2})"));
  std::string error;
  Scripts::Orrindale::OrrAssetBundles::Bundles["common"] = Engine::Content::ContentPackage::FromBytes(writer.Serialize(), error);
  // Runs a second time on the same manager to take in the replaced package, and before
  // OnGameLoaded, which starts the music.
  sounds->Initialize();
  sounds->OnGameLoaded();
  Engine::AudioSource* music = sounds->MusicSource();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(music->Pitch, 1.2f);
  Frames(1);
  // The volume follows the setting of 1 and not the definition's 0.5. The frame before it gives
  // the manager time to apply the setting.
  EXPECT_FLOAT_EQ(music->Volume, 1.f);
}

}  // namespace
