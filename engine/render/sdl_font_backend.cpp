/*
 * Measures and rasterizes characters with SDL2_ttf, caching what it finds. Layout asks for
 * Advance, Ascent and Descent, which are measured once at a reference size and scaled; Glyph
 * renders at the exact pixel size and packs the result into shared atlas pages. Both paths get
 * their faces from Open, and character lookups go through FaceFor to try fallback fonts. Failures
 * are cached like successes, so a bad font or character is not retried.
 */
#include "engine/render/sdl_font_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <unordered_map>
#include <vector>

#include "engine/core/log.h"

namespace Engine {
namespace {

constexpr int kReferenceSize = 64;  // metrics are measured at this size and scaled
constexpr int kPageSize = 1024;

// The font takes the upper 32 bits, the size sits above bit 0, and bit 0 is bold: font 1, size 16,
// bold gives (1 << 32) | 33.
uint64_t FaceKey(uint32_t font, int size, bool bold) {
  return (static_cast<uint64_t>(font) << 32) | (static_cast<uint64_t>(size) << 1) | (bold ? 1 : 0);
}
// A code point needs at most 21 bits, so it fills bits 13 to 33, clear of the font at bit 44.
// Sizes must stay below 4096 and font keys below 2^20, or two glyphs could share a key.
uint64_t GlyphKey(uint32_t font, char32_t c, int size, bool bold) {
  return (static_cast<uint64_t>(font) << 44) ^ (static_cast<uint64_t>(c) << 13) ^ (static_cast<uint64_t>(size) << 1) ^
         (bold ? 1 : 0);
}

}  // namespace

struct SdlFontBackend::Impl {
  std::unordered_map<uint64_t, TTF_Font*> Faces;
  std::unordered_map<uint64_t, float> Advances;  // at the reference size
  std::unordered_map<uint64_t, GlyphImage> Glyphs;
  std::unordered_map<uint64_t, bool> Missing;
  std::vector<std::shared_ptr<Texture>> Pages;
  int ShelfX = 0, ShelfY = 0, ShelfHeight = 0;

  // Returns the cached face, or opens it from memory if the font has data, else from its path.
  // Bold uses the font's own bold face if there is one; otherwise SDL2_ttf thickens the regular
  // one.
  TTF_Font* Open(const Font& font, int size, bool bold) {
    const uint64_t key = FaceKey(font.Key, size, bold);
    if (auto it = Faces.find(key); it != Faces.end()) return it->second;
    TTF_Font* face = nullptr;
    const bool ownBold = bold && (!font.BoldPath.empty() || font.BoldData);
    const std::string& path = ownBold ? font.BoldPath : font.Path;
    const auto& data = ownBold ? font.BoldData : font.Data;
    if (data && !data->empty()) {
      // SDL reads this memory in place and the face keeps reading from it, so the font's data must
      // outlive the face.
      face = TTF_OpenFontRW(SDL_RWFromConstMem(data->data(), static_cast<int>(data->size())), 1, size);
    } else if (!path.empty()) {
      face = TTF_OpenFont(path.c_str(), size);
    }
    if (!face) {
      Log::Error("Could not open font " + font.Name + ": " + TTF_GetError());
    } else if (bold && !ownBold) {
      TTF_SetFontStyle(face, TTF_STYLE_BOLD);
    }
    // A null face is stored too, so the error is logged once per font, size and weight.
    Faces[key] = face;
    return face;
  }

  // The face (this font or a fallback) that has the character.
  TTF_Font* FaceFor(const Font& font, char32_t c, int size, bool bold) {
    const Font* f = &font;
    while (f) {
      TTF_Font* face = Open(*f, size, bold);
      if (face && TTF_GlyphIsProvided32(face, static_cast<Uint32>(c))) return face;
      f = f->Fallback.get();
    }
    // No font in the chain has the character, so the first font draws its own missing-glyph shape;
    // null if that font did not open.
    return Open(font, size, bold);
  }

  // Packs boxes left to right in rows on the last page, with a one-pixel gap. After a 20x30 box at
  // (0, 0) the next goes to x = 21, and if that row's tallest box is 30, the next row starts at y
  // = 31. A box larger than a page is refused.
  bool Reserve(int w, int h, int& x, int& y) {
    if (w > kPageSize || h > kPageSize) return false;
    if (Pages.empty() || ShelfX + w > kPageSize) {
      ShelfX = 0;
      ShelfY += ShelfHeight + 1;
      ShelfHeight = 0;
    }
    // Checked for every box, not just at a new row, since a taller box can overrun the bottom of
    // the page in mid-row.
    if (Pages.empty() || ShelfY + h > kPageSize) {
      Pages.push_back(Texture::Create("glyphs-" + std::to_string(Pages.size()), kPageSize, kPageSize,
                                      std::vector<uint8_t>(static_cast<size_t>(kPageSize) * kPageSize * 4, 0)));
      ShelfX = ShelfY = ShelfHeight = 0;
    }
    x = ShelfX;
    y = ShelfY;
    ShelfX += w + 1;
    ShelfHeight = std::max(ShelfHeight, h);
    return true;
  }
};

SdlFontBackend::SdlFontBackend() : impl_(std::make_unique<Impl>()) {}

SdlFontBackend::~SdlFontBackend() {
  for (auto& [key, face] : impl_->Faces)
    if (face) TTF_CloseFont(face);
}

std::shared_ptr<SdlFontBackend> SdlFontBackend::Shared() {
  // Runs once, so a failed start of the library leaves this null for the rest of the process.
  static std::shared_ptr<SdlFontBackend> shared = [] {
    if (!TTF_WasInit() && TTF_Init() != 0) {
      Log::Error(std::string("Could not start the font library: ") + TTF_GetError());
      return std::shared_ptr<SdlFontBackend>();
    }
    return std::shared_ptr<SdlFontBackend>(new SdlFontBackend());
  }();
  return shared;
}

bool SdlFontBackend::InstallShared() {
  auto backend = Shared();
  if (!backend) return false;
  FontMetrics::Install(backend);
  GlyphSource::Install(backend);
  return true;
}

// One measurement serves all sizes: an advance of 40 at 64 gives 40 * 16 / 64 = 10 at size 16.
// Without a usable face or metrics, the character counts as half its size wide.
float SdlFontBackend::Advance(const Font& font, char32_t c, float size, bool bold) {
  const uint64_t key = GlyphKey(font.Key, c, kReferenceSize, bold);
  auto it = impl_->Advances.find(key);
  if (it == impl_->Advances.end()) {
    float advance = kReferenceSize * 0.5f;
    if (TTF_Font* face = impl_->FaceFor(font, c, kReferenceSize, bold)) {
      int minx, maxx, miny, maxy, adv;
      if (TTF_GlyphMetrics32(face, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) == 0) advance = static_cast<float>(adv);
    }
    it = impl_->Advances.emplace(key, advance).first;
  }
  return it->second * size / kReferenceSize;
}

float SdlFontBackend::Ascent(const Font& font, float size) {
  TTF_Font* face = impl_->Open(font, kReferenceSize, false);
  return face ? TTF_FontAscent(face) * size / kReferenceSize : size * 0.8f;
}

float SdlFontBackend::Descent(const Font& font, float size) {
  TTF_Font* face = impl_->Open(font, kReferenceSize, false);
  // SDL2_ttf reports the descent as a negative number; the sign is flipped to give a distance
  // below the baseline.
  return face ? -TTF_FontDescent(face) * size / kReferenceSize : size * 0.2f;
}

// The returned pointer stays valid as more glyphs are added, because unordered_map does not move
// its elements when it grows. Null means the glyph could not be rendered or placed.
const GlyphImage* SdlFontBackend::Glyph(const Font& font, char32_t c, int pixelSize, bool bold) {
  const uint64_t key = GlyphKey(font.Key, c, pixelSize, bold);
  if (auto it = impl_->Glyphs.find(key); it != impl_->Glyphs.end()) return &it->second;
  if (impl_->Missing.count(key)) return nullptr;
  TTF_Font* face = impl_->FaceFor(font, c, pixelSize, bold);
  SDL_Surface* rendered = face ? TTF_RenderGlyph32_Blended(face, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255}) : nullptr;
  SDL_Surface* rgba = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (rendered) SDL_FreeSurface(rendered);
  int x = 0, y = 0;
  if (!rgba || !impl_->Reserve(rgba->w, rgba->h, x, y)) {
    if (rgba) SDL_FreeSurface(rgba);
    impl_->Missing[key] = true;
    return nullptr;
  }
  // Reserve places boxes on the last page only, so x and y refer to this one.
  Texture& page = *impl_->Pages.back();
  SDL_LockSurface(rgba);
  for (int row = 0; row < rgba->h; ++row) {
    // Rows are stepped by pitch, as SDL may pad them beyond width * 4.
    const auto* src = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(row) * rgba->pitch;
    uint8_t* dst = &page.Pixels[(static_cast<size_t>(y + row) * kPageSize + x) * 4];
    for (int col = 0; col < rgba->w; ++col) {
      dst[col * 4 + 0] = 255;
      dst[col * 4 + 1] = 255;
      dst[col * 4 + 2] = 255;
      // Only coverage is taken from the rendering; RGBA32 puts alpha in the fourth byte on any
      // byte order.
      dst[col * 4 + 3] = src[col * 4 + 3];
    }
  }
  SDL_UnlockSurface(rgba);
  page.Touch();
  GlyphImage g;
  g.Page = &page;
  g.Region = {x, y, rgba->w, rgba->h};
  // minx starts at 0 so that Left is still defined if the metrics call fails.
  int minx = 0, maxx, miny, maxy, adv;
  TTF_GlyphMetrics32(face, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv);
  // The rendered box starts at the pen (or the glyph's left edge, when it
  // reaches left of the pen) and at the face's ascent line.
  g.Left = static_cast<float>(std::min(0, minx));
  g.Top = static_cast<float>(TTF_FontAscent(face));
  SDL_FreeSurface(rgba);
  return &impl_->Glyphs.emplace(key, g).first->second;
}

size_t SdlFontBackend::CachedGlyphs() const { return impl_->Glyphs.size(); }
size_t SdlFontBackend::AtlasPages() const { return impl_->Pages.size(); }

}  // namespace Engine
