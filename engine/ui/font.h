#pragma once
// Fonts by name. A font is a TrueType face from a file or from bytes a content
// package holds, with an optional bold face and a fallback for characters it
// lacks. Rasterizing is the renderer's; measuring goes through FontMetrics so
// text layout never needs SDL.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/sprite.h"

namespace Engine {

struct Font {
  std::string Name;
  std::string Path;                                   // a .ttf file, or
  std::shared_ptr<const std::vector<uint8_t>> Data;   // the file's bytes
  std::string BoldPath;                               // optional bold face
  std::shared_ptr<const std::vector<uint8_t>> BoldData;
  std::shared_ptr<const Font> Fallback;               // for glyphs this face lacks
  // Unique per registered font; renderers key their glyph caches on it.
  uint32_t Key = 0;
};

using FontPtr = std::shared_ptr<const Font>;

class FontLibrary {
 public:
  // Registers (or replaces) a font by name and gives it its key.
  static FontPtr Register(Font font);
  static FontPtr Find(std::string_view name);
  // The game's face: "Comfortaa" (rounded) with DejaVu Sans as the fallback,
  // from the Debian font packages; registered on first use.
  static FontPtr Default();
  static void Clear();
};

// Measures glyphs. The renderer installs a real one (SDL2_ttf); without one a
// fixed-proportion stand-in is used, which keeps headless layout deterministic.
class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  // Horizontal advance of one character at `size` points.
  virtual float Advance(const Font& font, char32_t c, float size, bool bold) = 0;
  virtual float Ascent(const Font& font, float size) = 0;   // above the baseline, positive
  virtual float Descent(const Font& font, float size) = 0;  // below the baseline, positive
  virtual float LineHeight(const Font& font, float size) { return Ascent(font, size) + Descent(font, size); }

  static FontMetrics& Current();
  // nullptr restores the stand-in.
  static void Install(std::shared_ptr<FontMetrics> metrics);
  // Changes whenever Install is called; labels re-run their layout when it moves.
  static uint64_t Generation();
};

// The stand-in: every glyph 0.5 em wide (space 0.3 em, bold 10% wider), ascent 0.8, descent 0.2.
class FixedFontMetrics final : public FontMetrics {
 public:
  float Advance(const Font& font, char32_t c, float size, bool bold) override;
  float Ascent(const Font&, float size) override { return size * 0.8f; }
  float Descent(const Font&, float size) override { return size * 0.2f; }
};

}  // namespace Engine

namespace Engine {

// A rasterized glyph on one of the renderer's atlas pages (white, coverage in alpha).
struct GlyphImage {
  const Texture* Page = nullptr;
  PixelRect Region;
  float Left = 0;  // pixels from the pen position to the bitmap's left edge
  float Top = 0;   // pixels from the baseline up to the bitmap's top edge
};

// Rasterizes glyphs into atlas pages; installed by the renderer. Without one
// labels lay out but draw nothing.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // nullptr when the character has no glyph (spaces) or cannot be drawn.
  virtual const GlyphImage* Glyph(const Font& font, char32_t c, int pixelSize, bool bold) = 0;

  static GlyphSource* Current();
  static void Install(std::shared_ptr<GlyphSource> source);
};

}  // namespace Engine
