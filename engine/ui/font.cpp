#include "engine/ui/font.h"

#include <filesystem>
#include <unordered_map>

#include "engine/core/log.h"

namespace Engine {
namespace {
struct FontState {
  std::unordered_map<std::string, FontPtr> Fonts;
  uint32_t NextKey = 1;
  std::shared_ptr<FontMetrics> Metrics;
  uint64_t MetricsGeneration = 1;
};
FontState& State() {
  static FontState s;
  return s;
}
constexpr const char* kComfortaa = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";
constexpr const char* kComfortaaBold = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

FontPtr FontLibrary::Register(Font font) {
  // A new key even when the name is taken, so glyphs cached for the replaced font are not mistaken
  // for this one's. Clear leaves the counter running for the same reason.
  font.Key = State().NextKey++;
  auto ptr = std::make_shared<const Font>(std::move(font));
  State().Fonts[ptr->Name] = ptr;
  return ptr;
}

FontPtr FontLibrary::Find(std::string_view name) {
  auto it = State().Fonts.find(std::string(name));
  return it == State().Fonts.end() ? nullptr : it->second;
}

// Fonts already registered under these two names take precedence over the system files. A missing
// file only logs a warning; the font is registered all the same, so the result is not null.
FontPtr FontLibrary::Default() {
  if (FontPtr f = Find("Comfortaa")) return f;
  FontPtr fallback = Find("DejaVu Sans");
  if (!fallback) {
    Font dejavu;
    dejavu.Name = "DejaVu Sans";
    dejavu.Path = kDejaVu;
    dejavu.BoldPath = kDejaVuBold;
    if (!std::filesystem::exists(kDejaVu)) Log::Warning("Font file missing: " + dejavu.Path);
    fallback = Register(std::move(dejavu));
  }
  Font comfortaa;
  comfortaa.Name = "Comfortaa";
  comfortaa.Path = kComfortaa;
  comfortaa.BoldPath = kComfortaaBold;
  comfortaa.Fallback = fallback;
  if (!std::filesystem::exists(kComfortaa)) Log::Warning("Font file missing: " + comfortaa.Path);
  return Register(std::move(comfortaa));
}

void FontLibrary::Clear() { State().Fonts.clear(); }

FontMetrics& FontMetrics::Current() {
  static FixedFontMetrics fixed;
  auto& m = State().Metrics;
  return m ? *m : static_cast<FontMetrics&>(fixed);
}

void FontMetrics::Install(std::shared_ptr<FontMetrics> metrics) {
  State().Metrics = std::move(metrics);
  ++State().MetricsGeneration;
}

uint64_t FontMetrics::Generation() { return State().MetricsGeneration; }

// A bold letter at size 20 advances 0.5 * 1.1 * 20 = 11, a bold space 6.6.
float FixedFontMetrics::Advance(const Font&, char32_t c, float size, bool bold) {
  float w = c == U' ' ? 0.3f : 0.5f;
  if (bold) w *= 1.1f;
  return w * size;
}

}  // namespace Engine

namespace Engine {
namespace {
std::shared_ptr<GlyphSource>& InstalledGlyphs() {
  static std::shared_ptr<GlyphSource> s;
  return s;
}
}  // namespace
GlyphSource* GlyphSource::Current() { return InstalledGlyphs().get(); }
void GlyphSource::Install(std::shared_ptr<GlyphSource> source) { InstalledGlyphs() = std::move(source); }
}  // namespace Engine
