/*
 * Decodes images from a path or from memory with SDL_image and turns them into tightly packed RGBA
 * textures. Both loaders pass their result to one helper, which logs a failed decode or conversion
 * and returns nullptr.
 */
#include "engine/render/texture_loader.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include "engine/core/log.h"

namespace Engine {
namespace {

// Takes ownership of the loaded surface and frees it, so callers can hand over SDL_image's result
// directly, null included.
std::shared_ptr<Texture> FromSurface(const std::string& name, SDL_Surface* loaded) {
  if (!loaded) {
    Log::Error("Could not read image " + name + ": " + IMG_GetError());
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    Log::Error("Could not convert image " + name);
    return nullptr;
  }
  std::vector<uint8_t> px(static_cast<size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  // A surface's pitch may exceed width * 4, so each row is copied alone, leaving any padding
  // behind.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&px[static_cast<size_t>(y) * rgba->w * 4], static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  auto t = Texture::Create(name, rgba->w, rgba->h, std::move(px));
  SDL_FreeSurface(rgba);
  return t;
}

}  // namespace

std::shared_ptr<Texture> LoadTextureFile(const std::string& path) { return FromSurface(path, IMG_Load(path.c_str())); }

std::shared_ptr<Texture> LoadTextureBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) {
    Log::Error("Empty image data: " + name);
    return nullptr;
  }
  // The stream reads the bytes in place; the final 1 makes SDL_image close it.
  return FromSurface(name, IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1));
}

}  // namespace Engine
