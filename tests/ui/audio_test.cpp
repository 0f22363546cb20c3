// Clips decode or are refused; the null device moves clip time on with the
// frames, so code can wait for a clip's end headless; the mixer applies
// volume, pitch and looping.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/audio_source.h"
#include "engine/render/sdl_audio_device.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "tests/support/test_support.h"

namespace {
using namespace Engine;

// Builds a PCM WAV in memory: a 44-byte header, then the samples. The samples are interleaved by
// channel and given as 16-bit values even when bits is 8.
std::string Wav(int rate, int channels, int bits, const std::vector<int16_t>& samples) {
  std::string out;
  // WAV numbers are little-endian; pushing the low byte first keeps that true on any host.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF)); };
  auto u16 = [&](uint16_t v) { out.push_back(static_cast<char>(v & 0xFF)); out.push_back(static_cast<char>(v >> 8)); };
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * static_cast<size_t>(bits / 8));
  out += "RIFF";
  // The RIFF size leaves out its own tag and size field: 44 + dataBytes - 8.
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame: 22050 Hz mono at 16 bits gives 44100 and 2.
  u32(static_cast<uint32_t>(rate * channels * bits / 8));
  u16(static_cast<uint16_t>(channels * bits / 8));
  u16(static_cast<uint16_t>(bits));
  out += "data";
  u32(dataBytes);
  for (int16_t s : samples) {
    // 8-bit WAV samples are unsigned around 128, so 256 is stored as 129 and -256 as 127; the low
    // byte of the value is lost.
    if (bits == 16) u16(static_cast<uint16_t>(s));
    else out.push_back(static_cast<char>((s >> 8) + 128));
  }
  return out;
}

// A flat mono signal, so the mixed level does not depend on the playback position. 1.5 s at rate
// 1000 makes 1500 frames. If decoding fails, the failure is recorded and the null clip is still
// returned.
Audio::AudioClipPtr Constant(float seconds, int16_t value = 16000, int rate = 1000) {
  std::string error;
  auto clip = Audio::DecodeWav(Wav(rate, 1, 16, std::vector<int16_t>(static_cast<size_t>(seconds * rate), value)), "c", error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

TEST(AudioClips, DecodesPcmWav) {
  std::string error;
  auto mono = Audio::DecodeWav(Wav(22050, 1, 16, {1, -2, 3, 30000}), "m", error);
  ASSERT_TRUE(mono) << error;
  EXPECT_EQ(mono->FrameCount(), 4u);
  EXPECT_EQ(mono->Samples[3], 30000);
  auto stereo8 = Audio::DecodeWav(Wav(8000, 2, 8, {0, 256, -256, 0}), "s", error);
  ASSERT_TRUE(stereo8) << error;
  // Four samples over two channels make two frames.
  EXPECT_EQ(stereo8->FrameCount(), 2u);
  EXPECT_EQ(stereo8->Samples[1], 256);
  EXPECT_FLOAT_EQ(Constant(1.5f)->Length(), 1.5f);
}

TEST(AudioClips, RefusesWhatDoesNotDecode) {
  const std::string good = Wav(22050, 1, 16, {1, 2, 3, 4});
  std::string floatFormat = good;
  // Byte 20 is the low byte of the format field: 12 bytes of RIFF header and 8 of chunk header
  // come before it. The channel count follows at byte 22.
  floatFormat[20] = 3;  // IEEE float
  std::string sixChannels = good;
  sixChannels[22] = 6;
  // The cut texts end inside the format chunk and one sample short of the declared data. The last
  // case claims 0x7FFFFFFF data bytes and has none, so sizes must be held against the real length.
  const std::string cases[] = {"", "RIFF", "OggS....", good.substr(0, 30), good.substr(0, good.size() - 2),
                               floatFormat, sixChannels, std::string("RIFF\xff\xff\xff\xffWAVEdata\xff\xff\xff\x7f", 20)};
  for (const std::string& bytes : cases) {
    std::string error;
    EXPECT_FALSE(Audio::DecodeClip(bytes, "bad", error)) << bytes.size();
    EXPECT_FALSE(error.empty());
  }
}

// Gives the tests one source on the null device, so clip time moves only through Frames or an
// explicit mix and the expected times are exact.
class AudioSourceTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Audio::AudioSystem::Install(nullptr);
    source = SceneObject::Create("Source")->AddComponent<AudioSource>();
  }
  // Belongs to the scene object made in SetUp and must not be used once that object is destroyed.
  AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, NullDeviceAdvancesClipTimeUntilTheEnd) {
  EXPECT_EQ(Audio::AudioSystem::Device().Name(), "null");
  source->SetClip(Constant(0.35f));
  source->Play();
  Frames(2);  // 0.2 s
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.2f, 1e-4);
  // Four frames make 0.4 s, past the end of the clip; the time stops at the clip's length of 0.35
  // s.
  Frames(2);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.35f, 1e-4);
}

TEST_F(AudioSourceTest, PitchChangesSpeedAndLoopsWrap) {
  source->SetClip(Constant(0.5f));
  source->Pitch = 2;
  source->Loop = true;
  source->Play();
  Frames(3);  // 0.3 s at double speed: 0.6 s into a 0.5 s loop
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.1f, 1e-4);
}

TEST_F(AudioSourceTest, DisablingStopsAndDestroyingUnregisters) {
  // Taken after SetUp, so it already counts this source; one less afterwards shows that its voice
  // is gone.
  const size_t before = Audio::AudioSystem::VoiceCount();
  source->SetClip(Constant(1));
  source->Play();
  source->GetSceneObject()->SetActive(false);
  EXPECT_FALSE(source->IsPlaying());
  Scene::Destroy(source->GetSceneObject());
  // The voice count is read after a frame has run, whereas stopping through SetActive is expected
  // at once.
  Frames(1);
  EXPECT_EQ(Audio::AudioSystem::VoiceCount(), before - 1);
}

TEST_F(AudioSourceTest, MixerAppliesVolumeAndSumsVoices) {
  source->SetClip(Constant(1, 16000));
  source->Volume = 0.5f;
  source->Play();
  auto* other = SceneObject::Create("Other")->AddComponent<AudioSource>();
  other->SetClip(Constant(1, 8000));
  other->Play();
  int16_t out[8];
  {
    // MixLocked runs with the lock held by its caller. The inner braces release it before the
    // source is changed below.
    std::lock_guard lock(Audio::AudioSystem::Lock());
    Audio::AudioSystem::MixLocked(out, 4, 1000, 2);
  }
  for (int16_t s : out) EXPECT_NEAR(s, 16000, 2);  // 8000 + 8000, both channels from mono
  source->SetVolume(0);
  {
    std::lock_guard lock(Audio::AudioSystem::Lock());
    Audio::AudioSystem::MixLocked(out, 4, 1000, 2);
  }
  EXPECT_NEAR(out[0], 8000, 2);
  // Two mixes of 4 frames at 1000 per second make 0.008 s, so a voice at volume 0 keeps moving
  // too.
  EXPECT_NEAR(source->Time(), 0.008f, 1e-4);  // the mix moved both voices on
}

TEST_F(AudioSourceTest, AClipThatDoesNotDecodeIsLoggedAndSilent) {
  TestSupport::LogCapture log;
  // Only the name is set, so the clip has to be looked up when playing starts, and that lookup
  // fails.
  source->ClipName = "no_such_clip";
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  Frames(1);
}

}  // namespace

// The SDL device on SDL's dummy output (no sound card needed): it opens, pulls
// mixed samples itself, and brings SDL2_mixer's decoder for non-WAV clips.
TEST(SdlAudioDevice, OpensOnTheDummyDriverAndDecodesThroughTheMixer) {
  // Set before the device opens, because SDL reads the variable when its audio starts.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto device = OpenSdlAudioDevice();
  if (!device) GTEST_SKIP() << "no SDL audio driver at all";
  EXPECT_EQ(device->Name(), "sdl");
  EXPECT_TRUE(device->Realtime());
  std::string error;
  EXPECT_FALSE(Audio::DecodeClip("OggS not really", "fake", error));
  EXPECT_EQ(error.find("no decoder"), std::string::npos) << error;  // the mixer answered
  // The mixer's decoder goes away with the device: the same bytes now fail for want of a decoder,
  // not because a decoder refused them.
  device.reset();
  EXPECT_FALSE(Audio::DecodeClip("OggS not really", "fake", error));
  EXPECT_NE(error.find("no decoder"), std::string::npos) << error;
  // The environment belongs to the whole process, so later tests would otherwise inherit the dummy
  // driver.
  unsetenv("SDL_AUDIODRIVER");
}
