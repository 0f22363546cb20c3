/*
 * Creates textures and sprites, and keeps the registry that finds sprites and atlases by name. The
 * texture factories answer bad input with a logged, zero-sized texture instead of null, so callers
 * test IsValid. The library's static methods share one State() object, and those that change what
 * a lookup can return raise Generation, which text labels compare to know when to lay out again.
 * FindAtlas can itself register an atlas, so a lookup may raise it too.
 */
#include "engine/ui/sprite.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/log.h"

namespace Engine {

uint64_t NextTextureVersion() {
  // Starts at 1, so 0 is not handed out. Relaxed order is enough because the stamps need only be
  // unique.
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

std::shared_ptr<Texture> Texture::Create(std::string name, int width, int height, std::vector<uint8_t> rgba) {
  auto t = std::make_shared<Texture>();
  t->Name = std::move(name);
  // The casts come before the products so large sizes do not overflow int. A 2 x 2 texture needs
  // exactly 16 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::Error("Texture pixels do not match its size: " + t->Name);
    return t;  // invalid; renderers skip it
  }
  t->Width = width;
  t->Height = height;
  t->Pixels = std::move(rgba);
  return t;
}

std::shared_ptr<Texture> Texture::Deferred(std::string name, int width, int height, Decoder decode) {
  auto t = std::make_shared<Texture>();
  t->Name = std::move(name);
  if (width <= 0 || height <= 0 || !decode) {
    Log::Error("Texture has no size or nothing to decode: " + t->Name);
    return t;  // invalid; renderers skip it
  }
  t->Width = width;
  t->Height = height;
  t->decode_ = std::move(decode);
  return t;
}

bool Texture::EnsurePixels() const {
  if (!decode_) return Width > 0 && Height > 0 && HasPixels();
  // The decoder is taken out before it runs, so it runs once even if it fails. After a failure
  // Pixels stays empty, IsValid turns false and later calls return false above without logging
  // again.
  Decoder decode = std::move(decode_);
  decode_ = nullptr;
  std::vector<uint8_t> rgba;
  if (!decode(rgba) || rgba.size() != static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4) {
    Log::Error("Texture cannot be decoded: " + Name);
    return false;
  }
  Pixels = std::move(rgba);
  return true;
}

std::shared_ptr<Texture> Texture::Solid(std::string name, int width, int height, Color c) {
  std::vector<uint8_t> px(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4);
  // Clamps, then rounds to nearest: 0.5 gives 127.5 and so 128, and 1.2 gives 255.
  auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = to8(c.r);
    px[i + 1] = to8(c.g);
    px[i + 2] = to8(c.b);
    px[i + 3] = to8(c.a);
  }
  return Create(std::move(name), width, height, std::move(px));
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::string name, std::shared_ptr<const Texture> texture,
                                            SpriteBorder border) {
  auto s = std::make_shared<Sprite>();
  s->Name = std::move(name);
  // Has to read the size before the next line moves the pointer away. Without a texture the region
  // stays empty.
  if (texture) s->Region = {0, 0, texture->Width, texture->Height};
  s->Tex = std::move(texture);
  s->Border = border;
  return s;
}

void SpriteAtlas::Add(SpritePtr sprite) {
  if (!sprite) return;
  // The name is still readable here: std::move is just a cast, and the pointer is emptied inside
  // the assignment, after the key is found. A sprite of the same name is replaced.
  sprites_[sprite->Name] = std::move(sprite);
}

SpritePtr SpriteAtlas::Find(std::string_view spriteName) const {
  auto it = sprites_.find(std::string(spriteName));
  return it == sprites_.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::SpriteNames() const {
  std::vector<std::string> names;
  names.reserve(sprites_.size());
  for (const auto& [name, _] : sprites_) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {
struct LibraryState {
  std::unordered_map<std::string, SpritePtr> Sprites;
  std::unordered_map<std::string, SpriteAtlasPtr> Atlases;
  SpriteLibrary::AtlasRequest Request;
  std::string DefaultTextAtlas = "TextIcons";
  uint64_t Generation = 1;
  bool Requesting = false;
};
LibraryState& State() {
  // Built on first use, so registering from another file's static initialiser works.
  static LibraryState s;
  return s;
}
}  // namespace

void SpriteLibrary::RegisterSprite(SpritePtr sprite) {
  if (!sprite) return;
  State().Sprites[sprite->Name] = std::move(sprite);
  ++State().Generation;
}

void SpriteLibrary::RegisterAtlas(SpriteAtlasPtr atlas) {
  if (!atlas) return;
  for (const auto& name : atlas->SpriteNames()) State().Sprites[name] = atlas->Find(name);
  State().Atlases[atlas->Name()] = std::move(atlas);
  ++State().Generation;
}

void SpriteLibrary::UnregisterAtlas(std::string_view name) {
  if (State().Atlases.erase(std::string(name))) ++State().Generation;
}

SpritePtr SpriteLibrary::FindSprite(std::string_view name) {
  auto it = State().Sprites.find(std::string(name));
  return it == State().Sprites.end() ? nullptr : it->second;
}

SpriteAtlasPtr SpriteLibrary::FindAtlas(std::string_view name) {
  auto& s = State();
  auto it = s.Atlases.find(std::string(name));
  if (it != s.Atlases.end()) return it->second;
  // While a request runs, a nested lookup of any unregistered atlas gets nullptr, whatever its
  // name.
  if (!s.Request || s.Requesting) return nullptr;
  s.Requesting = true;  // a handler that asks again must not recurse
  SpriteAtlasPtr atlas = s.Request(name);
  s.Requesting = false;
  // Stored under the atlas's own Name(). If that differs from the name asked for, the next lookup
  // asks the handler again, as it does after a nullptr answer.
  if (atlas) RegisterAtlas(atlas);
  return atlas;
}

void SpriteLibrary::SetAtlasRequestHandler(AtlasRequest handler) {
  State().Request = std::move(handler);
  // Makes labels lay out again, so an atlas that was not found before is asked for through the new
  // handler.
  ++State().Generation;
}

void SpriteLibrary::SetDefaultTextAtlas(std::string name) {
  State().DefaultTextAtlas = std::move(name);
  ++State().Generation;
}
const std::string& SpriteLibrary::DefaultTextAtlasName() { return State().DefaultTextAtlas; }

uint64_t SpriteLibrary::Generation() { return State().Generation; }

void SpriteLibrary::Clear() {
  auto& s = State();
  s.Sprites.clear();
  s.Atlases.clear();
  s.Request = nullptr;
  s.DefaultTextAtlas = "TextIcons";
  // Counts on instead of going back to 1, so a label's remembered generation cannot match by
  // accident.
  ++s.Generation;
}

}  // namespace Engine
