#pragma once
// Glyph measuring and rasterizing with SDL2_ttf. Faces are opened per size
// on first use and kept; glyphs are packed into 1024 x 1024 atlas pages and
// cached, so a label drawn again costs lookups only.
#include <memory>

#include "engine/ui/font.h"

namespace Engine {

class SdlFontBackend final : public FontMetrics, public GlyphSource {
 public:
  // The shared backend (initializes SDL2_ttf once); nullptr when it cannot start.
  static std::shared_ptr<SdlFontBackend> Shared();
  // Installs it as both FontMetrics and GlyphSource.
  static bool InstallShared();
  ~SdlFontBackend() override;

  float Advance(const Font& font, char32_t c, float size, bool bold) override;
  float Ascent(const Font& font, float size) override;
  float Descent(const Font& font, float size) override;
  const GlyphImage* Glyph(const Font& font, char32_t c, int pixelSize, bool bold) override;

  size_t CachedGlyphs() const;
  size_t AtlasPages() const;

  struct Impl;

 private:
  SdlFontBackend();
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
