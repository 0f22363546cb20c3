// Sounds synthesised from recipes: deterministic, as long as they say,
// decodable by the engine, and a broken recipe fails with a reason.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "tools/content/sound_synth.h"

namespace {
using nlohmann::json;

// Wraps the bytes in a view without copying them, so wav has to live until DecodeWav returns. A
// decoding error is reported with the decoder's own reason.
Engine::Audio::AudioClipPtr Decode(const std::vector<uint8_t>& wav) {
  std::string error;
  auto clip = Engine::Audio::DecodeWav(std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()), "t", error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

TEST(SoundSynth, NotesHaveTheirPitch) {
  EXPECT_NEAR(ContentTool::NoteFrequency("A4"), 440.0, 1e-9);
  // C4 lies nine semitones below A4: 440 * 2^(-9/12) is about 261.626.
  EXPECT_NEAR(ContentTool::NoteFrequency("C4"), 261.626, 1e-3);
  EXPECT_NEAR(ContentTool::NoteFrequency("C#4"), ContentTool::NoteFrequency("Db4"), 1e-9);
  // Zero means "not a note", which no real pitch can be. Letters must be upper case, and the
  // octave must be present, a single digit and in range.
  for (const char* bad : {"", "H4", "A", "A9", "A44", "a4"}) EXPECT_EQ(ContentTool::NoteFrequency(bad), 0) << bad;
}

TEST(SoundSynth, OneShotIsDeterministicAndEndsAfterItsLayers) {
  const json recipe = json::parse(R"({"Layers": [
    {"Wave": "Sine", "Frequency": 800, "EndFrequency": 400, "Length": 0.1, "Decay": 0.05, "Release": 0.02},
    {"Wave": "Noise", "Start": 0.05, "Length": 0.1, "Lowpass": 0.3}]})");
  std::vector<uint8_t> a, b;
  std::string error;
  ASSERT_TRUE(ContentTool::SynthesizeWav(recipe, a, error)) << error;
  ASSERT_TRUE(ContentTool::SynthesizeWav(recipe, b, error));
  // One layer is noise, so equal bytes also show that the noise does not change from run to run.
  EXPECT_EQ(a, b);
  auto clip = Decode(a);
  // The sine layer ends at 0.1 + 0.02 = 0.12 s. The noise layer ends at 0.05 + 0.1 = 0.15 s and
  // names no release, so the last 0.01 s is the default one.
  EXPECT_NEAR(clip->Length(), 0.16f, 0.002f);  // the noise layer's end plus its release
  int peak = 0;
  for (int16_t s : clip->Samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // Full scale is 32767, so this rules out a clip that is silent or nearly so.
  EXPECT_GT(peak, 3000);
  EXPECT_EQ(clip->Samples.front(), 0);  // faded in and out: no click
  EXPECT_EQ(clip->Samples.back(), 0);
}

TEST(SoundSynth, MusicLastsItsBeats) {
  const json recipe = json::parse(R"({"Bpm": 120, "Layers": [
    {"Wave": "Triangle", "Sequence": ["C3:2", "-:1", "G3:1"], "Release": 0.2},
    {"Wave": "Square", "Sequence": ["E4:1", "E4:1"]}]})");
  std::vector<uint8_t> wav;
  std::string error;
  ASSERT_TRUE(ContentTool::SynthesizeWav(recipe, wav, error)) << error;
  // The first sequence has 2 + 1 + 1 beats and the second 1 + 1, so the longer one sets the
  // length: 4 * 0.5 s = 2 s. Unlike in a one-shot, the release of 0.2 s adds nothing.
  EXPECT_NEAR(Decode(wav)->Length(), 2.f, 0.001f);  // four beats at 120 bpm; the tail wraps onto the start
}

TEST(SoundSynth, RefusesBrokenRecipes) {
  const char* cases[] = {
      R"({})",
      R"({"Layers": []})",
      R"({"Layers": [{"Wave": "Bell"}]})",
      R"({"Layers": [{"Frequency": -5}]})",
      R"({"Layers": [{"Volume": "loud"}]})",
      R"({"Layers": [{"Notes": ["Q4"]}]})",
      R"({"Bpm": 100, "Layers": [{"Sequence": ["C4:0"]}]})",
      R"({"Seconds": 1000, "Layers": [{}]})",
  };
  // All the texts are valid JSON, so json::parse accepts them and the refusal has to come from
  // SynthesizeWav. The error must be filled in, but its wording is left open.
  for (const char* text : cases) {
    std::vector<uint8_t> wav;
    std::string error;
    EXPECT_FALSE(ContentTool::SynthesizeWav(json::parse(text), wav, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
