// In the real game the sound manager reads the built package's sounds, loops
// the music once the game has loaded, and plays the buttons' and windows'
// sounds, silently, on the null device of a headless run.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "presentation/sound_manager.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "tests/e2e/game_harness.h"
#include "toolkit/ui/ui_services.h"

namespace {

TEST(SoundE2E, MusicLoopsAndNamedSoundsPlayAfterStartUp) {
  TestSupport::TempDir data;
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  auto* sounds = Scripts::SoundManager::Instance();
  ASSERT_NE(sounds, nullptr);
  EXPECT_TRUE(sounds->Ready);
  EXPECT_EQ(Engine::Audio::AudioSystem::Device().Name(), "null");
  for (const char* name : {"button_click", "tab_switch", "generator_recording", "generator_unlock", "generator_rank_up",
                           "purchase", "level_up", "crate_reveal", "coin_lerp", "window_open", "window_close"})
    EXPECT_TRUE(sounds->SoundDefinitions.contains(name)) << name;
  // The crate reveal's card and overview sounds, by the names it plays them with.
  const Scripts::CrateReveal::CrateRevealer revealer;
  for (const std::string& name : {revealer.CardRevealSound, revealer.OverviewSound})
    EXPECT_TRUE(sounds->SoundDefinitions.contains(name)) << name;
  Engine::AudioSource* music = sounds->MusicSource();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_GT(music->Clip()->Length(), 5.f);
  const size_t before = Engine::Audio::AudioSystem::PlayingCount();
  Scripts::Orrindale::IButtonSound::Current().PlayOneShot("button_click");
  EXPECT_EQ(Engine::Audio::AudioSystem::PlayingCount(), before + 1);
  session.Frames(30);  // half a second: the click is over and its source back in the pool
  EXPECT_EQ(Engine::Audio::AudioSystem::PlayingCount(), before);
  EXPECT_TRUE(music->IsPlaying());
}

}  // namespace
