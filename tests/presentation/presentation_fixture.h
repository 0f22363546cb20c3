/*
 * Builds test data in memory, so the presentation tests need no asset files. One function writes a
 * complete WAV file as a byte string, and the other parses a skeleton from the JSON text below.
 */
#pragma once
// Shared pieces for the presentation tests: WAV bytes of a given length and
// a small vidling skeleton with the walk animations and two skins.
#include <string>
#include <vector>

#include "engine/skeleton/skeleton_data.h"

namespace PresentationTest {

// Mono 16-bit PCM at 1 kHz, `seconds` long.
inline std::string Wav(float seconds, int16_t value = 1000) {
  const int rate = 1000;
  std::vector<int16_t> samples(static_cast<size_t>(seconds * rate), value);
  std::string out;
  // Writes the lowest byte first, as WAV requires, whatever the byte order of the host.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF)); };
  auto u16 = [&](uint16_t v) { out.push_back(static_cast<char>(v & 0xFF)); out.push_back(static_cast<char>(v >> 8)); };
  const auto bytes = static_cast<uint32_t>(samples.size() * 2);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36. Wav(0.2f) has 200 samples, so 400 data bytes and a size of 436.
  u32(36 + bytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  // One channel of two-byte samples gives 2000 bytes a second.
  u32(rate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(bytes);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  return out;
}

// Tests count on these durations: the tap test waits 15 frames of 0.1 s for Dab and 20 for Wave.
inline const char* kVidling = R"({
  "Bones": [{"Name": "root"}, {"Name": "body", "Parent": "root"}],
  "Slots": [{"Name": "body", "Bone": "body", "Attachment": "body"},
            {"Name": "hair", "Bone": "body", "Attachment": "hair"},
            {"Name": "top", "Bone": "body", "Attachment": "top"}],
  "Skins": [
    {"Name": "default", "Attachments": [{"Slot": "body", "Sprite": "body", "Width": 10, "Height": 10}]},
    {"Name": "vid_a", "Attachments": [{"Slot": "body", "Name": "body", "Sprite": "body_a", "Width": 10, "Height": 10}]},
    {"Name": "hair:Short", "Attachments": [{"Slot": "hair", "Name": "hair", "Sprite": "hair_short"}]},
    {"Name": "hair:Long", "Attachments": [{"Slot": "hair", "Name": "hair", "Sprite": "hair_long"}]},
    {"Name": "top:Tee", "Attachments": [{"Slot": "top", "Name": "top", "Sprite": "tee"}]}
  ],
  "Animations": [
    {"Name": "WalkLoop", "Duration": 1}, {"Name": "IdleLoop", "Duration": 1},
    {"Name": "Dab", "Duration": 1.5}, {"Name": "Wave", "Duration": 2}, {"Name": "Cheer", "Duration": 0.5},
    {"Name": "animation", "Duration": 1}
  ]
})";

inline Engine::Skeletal::SkeletonDataPtr Vidling() {
  std::string error;
  // The error text is dropped, so a bad edit to the JSON shows only in the returned pointer.
  return Engine::Skeletal::ReadSkeletonData(kVidling, "vidling", {}, error);
}

}  // namespace PresentationTest
