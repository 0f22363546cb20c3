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
struct Texture {
  std::string Name;
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;  // Width * Height * 4
  // Renewed whenever Pixels change (Touch), so renderers refresh their copies
  // and know which parts of the screen to redraw.
  uint64_t Version = NextTextureVersion();
  void Touch() { Version = NextTextureVersion(); }

  static std::shared_ptr<Texture> Create(std::string name, int width, int height, std::vector<uint8_t> rgba);
  // A width x height texture of one colour (placeholders, tests).
  static std::shared_ptr<Texture> Solid(std::string name, int width, int height, Color color);
  bool IsValid() const {
    return Width > 0 && Height > 0 && Pixels.size() == static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4;
  }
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
