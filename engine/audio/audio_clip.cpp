/*
 * Turns sound bytes into 16-bit clips and caches them by name for the whole process. A lookup goes
 * from ClipLibrary::Find to the first loaded package holding the name, then through FindIn and
 * DecodeClip to the WAV reader or the installed extra decoder. Successes and failures are both
 * remembered, so a name is decoded or searched for once until Register or Clear changes that.
 */
#include "engine/audio/audio_clip.h"

#include <cstring>
#include <map>
#include <set>

#include "engine/content/content_package.h"
#include "engine/core/log.h"

namespace Engine::Audio {
namespace {

// Reads little-endian without a bounds check; callers make sure the bytes exist. The top byte is
// widened to unsigned first, so a value of 128 or more does not shift into an int's sign bit.
uint32_t U32(std::string_view b, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(b.data() + at);
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(std::string_view b, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(b.data() + at);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

ClipDecoder& Extra() {
  static ClipDecoder decoder = nullptr;
  return decoder;
}

// An hour of stereo at 48 kHz: more is not a sound of ours.
constexpr size_t kMaxSamples = 48000u * 3600u * 2u;

}  // namespace

AudioClipPtr DecodeWav(std::string_view b, std::string_view name, std::string& error) {
  error.clear();
  if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
    error = "not a WAV file";
    return nullptr;
  }
  int channels = 0, rate = 0, bits = 0;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string_view id = b.substr(at, 4);
    const uint32_t size = U32(b, at + 4);
    const size_t body = at + 8;
    // The loop condition keeps body within the buffer, so this subtraction cannot wrap. Adding
    // size to body instead could overflow where size_t has 32 bits.
    if (size > b.size() - body) {
      error = "truncated chunk";
      return nullptr;
    }
    if (id == "fmt ") {
      // The size is tested first because the fields read below reach up to byte 16 of the chunk.
      if (size < 16 || U16(b, body) != 1) {
        error = "only PCM WAV is read";
        return nullptr;
      }
      channels = U16(b, body + 2);
      rate = static_cast<int>(U32(b, body + 4));
      bits = U16(b, body + 14);
      // A rate too large for int turns negative in the cast and fails the lower bound. Limiting
      // bits to 8 or 16 also keeps the division by bits / 8 from dividing by zero.
      if (channels < 1 || channels > 2 || rate < 1000 || rate > 192000 || (bits != 8 && bits != 16)) {
        error = "unsupported WAV format (mono or stereo, 8 or 16 bit)";
        return nullptr;
      }
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) {
        error = "data before format";
        return nullptr;
      }
      auto clip = std::make_shared<AudioClip>();
      clip->Name = std::string(name);
      clip->SampleRate = rate;
      clip->Channels = channels;
      const size_t count = size / static_cast<size_t>(bits / 8);
      if (count > kMaxSamples) {
        error = "too long";
        return nullptr;
      }
      // Drops an incomplete last frame: 7 stereo samples become 6, so each frame has a sample for
      // both channels.
      clip->Samples.resize(count - count % static_cast<size_t>(channels));
      for (size_t i = 0; i < clip->Samples.size(); ++i) {
        // 8-bit WAV samples are unsigned around 128, so 128 becomes 0, 0 becomes -32768 and 255
        // becomes 32512.
        clip->Samples[i] = bits == 16 ? static_cast<int16_t>(U16(b, body + i * 2))
                                      : static_cast<int16_t>((static_cast<int>(static_cast<uint8_t>(b[body + i])) - 128) << 8);
      }
      return clip;
    }
    // RIFF chunks are padded to an even length that the size field leaves out: a 5-byte chunk
    // takes up 6.
    at = body + size + (size & 1u);
  }
  error = haveFormat ? "no data chunk" : "no format chunk";
  return nullptr;
}

void SetExtraDecoder(ClipDecoder decoder) { Extra() = decoder; }

AudioClipPtr DecodeClip(std::string_view bytes, std::string_view name, std::string& error) {
  // The first four bytes decide. A RIFF file that DecodeWav rejects is not offered to the extra
  // decoder.
  if (bytes.size() >= 4 && bytes.substr(0, 4) == "RIFF") return DecodeWav(bytes, name, error);
  if (Extra()) return Extra()(bytes, name, error);
  error = "not a WAV file, and no decoder for other formats";
  return nullptr;
}

namespace {
struct LibraryState {
  std::map<std::string, AudioClipPtr, std::less<>> Clips;
  std::set<std::string, std::less<>> Failed;
};
LibraryState& State() {
  static LibraryState s;
  return s;
}
}  // namespace

AudioClipPtr ClipLibrary::Find(std::string_view name) {
  LibraryState& s = State();
  if (auto it = s.Clips.find(name); it != s.Clips.end()) return it->second;
  if (s.Failed.contains(name)) return nullptr;
  for (const auto& package : Content::LoadedPackages::All())
    if (package->Contains(AssetType, name)) return FindIn(*package, name);
  // Names found in no package are remembered as well, which spares repeated plays the scan over
  // the packages.
  s.Failed.emplace(name);
  return nullptr;
}

AudioClipPtr ClipLibrary::FindIn(const Content::ContentPackage& package, std::string_view name) {
  LibraryState& s = State();
  if (auto it = s.Clips.find(name); it != s.Clips.end()) return it->second;
  if (s.Failed.contains(name)) return nullptr;
  std::string error;
  AudioClipPtr clip = DecodeClip(package.RawAsset(AssetType, name), name, error);
  if (!clip) {
    Log::ErrorF("Sound '{}' of package `{}` does not decode: {}", name, package.Name(), error);
    s.Failed.emplace(name);
    return nullptr;
  }
  s.Clips.emplace(std::string(name), clip);
  return clip;
}

void ClipLibrary::Register(std::string name, AudioClipPtr clip) {
  // The erase must come first, because the next line moves name away. It also lets a name that
  // failed before be found again.
  State().Failed.erase(name);
  State().Clips[std::move(name)] = std::move(clip);
}

void ClipLibrary::Clear() {
  // Voices and sources share ownership of their clips, so those in use survive this.
  State().Clips.clear();
  State().Failed.clear();
}

}  // namespace Engine::Audio
