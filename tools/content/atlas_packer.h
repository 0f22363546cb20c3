#pragma once
// Packs sprite images into atlas pages: shelves of sprites sorted by height,
// with a transparent gutter so filtering never bleeds a neighbour in.
#include <cstdint>
#include <string>
#include <vector>

namespace ContentTool {

struct SpriteImage {
  std::string Name;
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgba;
  float Border[4] = {0, 0, 0, 0};  // left, bottom, right, top
};

struct PlacedSprite {
  const SpriteImage* Image = nullptr;
  int X = 0;
  int Y = 0;
};

struct AtlasPage {
  int Width = 0;
  int Height = 0;
  std::vector<PlacedSprite> Sprites;
  std::vector<uint8_t> Rgba;
};

inline constexpr int MaxAtlasSide = 2048;
inline constexpr int AtlasGutter = 2;

// False with `error` when a sprite is larger than a page.
bool PackAtlas(const std::vector<SpriteImage>& images, std::vector<AtlasPage>& pages, std::string& error);

}  // namespace ContentTool
