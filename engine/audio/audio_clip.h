#pragma once
// Audio clips: decoded 16-bit PCM, interleaved by channel. Content packages
// carry them as the asset type "Sound" (WAV; other formats when the audio
// device brings a decoder for them). A clip that does not decode is logged
// and stays silent.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Content {
class ContentPackage;
}

namespace Engine::Audio {

struct AudioClip {
  std::string Name;
  int SampleRate = 0;
  int Channels = 0;
  std::vector<int16_t> Samples;

  size_t FrameCount() const { return Channels > 0 ? Samples.size() / static_cast<size_t>(Channels) : 0; }
  // Seconds.
  float Length() const { return SampleRate > 0 ? static_cast<float>(FrameCount()) / SampleRate : 0.f; }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// PCM WAV (8 or 16 bit, mono or stereo). Nullptr with `error` on anything else.
AudioClipPtr DecodeWav(std::string_view bytes, std::string_view name, std::string& error);

// A decoder for other formats (OGG), installed by a device that has one.
using ClipDecoder = AudioClipPtr (*)(std::string_view bytes, std::string_view name, std::string& error);
void SetExtraDecoder(ClipDecoder decoder);
// WAV, else the extra decoder.
AudioClipPtr DecodeClip(std::string_view bytes, std::string_view name, std::string& error);

// Clips of the loaded content packages by asset name, decoded on first use.
class ClipLibrary {
 public:
  static constexpr std::string_view AssetType = "Sound";
  static AudioClipPtr Find(std::string_view name);
  // A clip of one package (cached by name like the others).
  static AudioClipPtr FindIn(const Content::ContentPackage& package, std::string_view name);
  static void Register(std::string name, AudioClipPtr clip);
  static void Clear();
};

}  // namespace Engine::Audio
