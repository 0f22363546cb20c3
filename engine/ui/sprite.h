#pragma once
// Textures, sprites and sprite atlases, and the library where content packages
// register them by name. Widgets hold sprites by shared pointer; templates name
// them ("icon_coin") and the name is looked up here when the template is read.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace Engine {

// A rectangle in texture pixels, origin at the texture's top-left, y down
// (the order PNG rows come in).
struct PixelRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  constexpr bool operator==(const PixelRect&) const = default;
};

// A version stamp no texture has had before: a texture and its version name
// one content for as long as the program runs, even when a freed texture's
// memory is reused by a new one.
uint64_t NextTextureVersion();

// Straight RGBA8 pixels, row-major from the top row.
//
// A deferred texture (a package's atlas) knows its size at once and decodes
// its pixels when a renderer first asks for them (EnsurePixels), so a run
// that never draws it (headless, or a sprite sheet no screen shows) never
// pays for it. Main thread only, like the renderers.
struct Texture {
  // Fills `rgba` with Width * Height * 4 bytes; false (logged) when it cannot.
  using Decoder = std::function<bool(std::vector<uint8_t>& rgba)>;

  std::string Name;
  int Width = 0;
  int Height = 0;
  // Width * Height * 4; empty until EnsurePixels for a deferred texture.
  // Decoding fills it in place, which changes no pixel anyone could see, so
  // it is filled through const textures too.
  mutable std::vector<uint8_t> Pixels;
  // Renewed whenever Pixels change (Touch), so renderers refresh their copies
  // and know which parts of the screen to redraw.
  uint64_t Version = NextTextureVersion();
  void Touch() { Version = NextTextureVersion(); }

  static std::shared_ptr<Texture> Create(std::string name, int width, int height, std::vector<uint8_t> rgba);
  // A texture of this size whose pixels `decode` makes when first asked for.
  static std::shared_ptr<Texture> Deferred(std::string name, int width, int height, Decoder decode);
  // A width x height texture of one colour (placeholders, tests).
  static std::shared_ptr<Texture> Solid(std::string name, int width, int height, Color color);
  // Has (or will have, once decoded) pixels of its size.
  bool IsValid() const { return Width > 0 && Height > 0 && (decode_ || HasPixels()); }
  // Decodes a deferred texture's pixels once; true when the pixels are there.
  // A texture that cannot be decoded logs why once and stays without pixels.
  bool EnsurePixels() const;
  bool IsDecoded() const { return HasPixels(); }

 private:
  bool HasPixels() const { return Pixels.size() == static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4; }
  mutable Decoder decode_;
};

// Nine-slice border in pixels, measured inwards from each edge.
struct SpriteBorder {
  float Left = 0, Bottom = 0, Right = 0, Top = 0;
  constexpr bool IsZero() const { return Left == 0 && Bottom == 0 && Right == 0 && Top == 0; }
  constexpr bool operator==(const SpriteBorder&) const = default;
};

struct Sprite {
  std::string Name;
  std::shared_ptr<const Texture> Tex;
  PixelRect Region;  // the sprite's pixels inside Tex
  SpriteBorder Border;
  Vector2 Pivot{0.5f, 0.5f};
  float PixelsPerUnit = 100;

  // A sprite covering a whole texture.
  static std::shared_ptr<Sprite> FromTexture(std::string name, std::shared_ptr<const Texture> texture,
                                             SpriteBorder border = {});
  // Size in pixels; "native size" of an image showing it.
  Vector2 Size() const { return {static_cast<float>(Region.Width), static_cast<float>(Region.Height)}; }
  float Aspect() const { return Region.Height > 0 ? static_cast<float>(Region.Width) / Region.Height : 1.f; }
};

using SpritePtr = std::shared_ptr<const Sprite>;

// Named sprites sharing one texture (a package's atlas, the inline-text icons).
class SpriteAtlas {
 public:
  explicit SpriteAtlas(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  void Add(SpritePtr sprite);
  SpritePtr Find(std::string_view spriteName) const;
  std::vector<std::string> SpriteNames() const;
  size_t Count() const { return sprites_.size(); }

 private:
  std::string name_;
  std::unordered_map<std::string, SpritePtr> sprites_;
};

using SpriteAtlasPtr = std::shared_ptr<const SpriteAtlas>;

// The registry of loaded sprites and atlases. Main thread only.
class SpriteLibrary {
 public:
  static void RegisterSprite(SpritePtr sprite);
  // Registers the atlas; its sprites become findable by name too.
  static void RegisterAtlas(SpriteAtlasPtr atlas);
  static void UnregisterAtlas(std::string_view name);
  static SpritePtr FindSprite(std::string_view name);
  // A registered atlas, else the late-binding handler's answer (which is then
  // registered), else nullptr.
  static SpriteAtlasPtr FindAtlas(std::string_view name);

  // Late binding: asked for an atlas nobody registered yet (content packages
  // that load after the screen showing the text).
  using AtlasRequest = std::function<SpriteAtlasPtr(std::string_view name)>;
  static void SetAtlasRequestHandler(AtlasRequest handler);

  // The atlas that "<sprite name=X>" in rich text draws from when a label sets none.
  static void SetDefaultTextAtlas(std::string name);
  static const std::string& DefaultTextAtlasName();

  // Changes on every registration; labels re-run their layout when it moves.
  static uint64_t Generation();
  // Forgets everything (package unload, tests).
  static void Clear();
};

}  // namespace Engine
