/*
 * Lays sprites left to right on shelves, starts a new page when the next shelf does not fit, then
 * copies the pixels into place. Sorting by height makes a shelf's first sprite its tallest, so
 * later ones never outgrow it. Pages point into the input images, which must outlive them unmoved.
 */
#include "tools/content/atlas_packer.h"

#include <algorithm>
#include <cstring>

namespace ContentTool {

bool PackAtlas(const std::vector<SpriteImage>& images, std::vector<AtlasPage>& pages, std::string& error) {
  std::vector<const SpriteImage*> order;
  for (const auto& image : images) {
    // The gutter counts on both sides, so 2044 is the longest side that fits a 2048 page. Failing
    // here leaves the caller's pages untouched.
    if (image.Width + 2 * AtlasGutter > MaxAtlasSide || image.Height + 2 * AtlasGutter > MaxAtlasSide) {
      error = "sprite " + image.Name + " is larger than an atlas page";
      return false;
    }
    order.push_back(&image);
  }
  // Tallest first keeps shelves tight; ties by name so the output is stable.
  std::stable_sort(order.begin(), order.end(), [](const SpriteImage* a, const SpriteImage* b) {
    if (a->Height != b->Height) return a->Height > b->Height;
    return a->Name < b->Name;
  });
  pages.clear();
  int x = 0, y = 0, shelf = 0;
  for (const SpriteImage* image : order) {
    int w = image->Width + 2 * AtlasGutter, h = image->Height + 2 * AtlasGutter;
    if (pages.empty()) pages.emplace_back();
    if (x + w > MaxAtlasSide) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    if (y + h > MaxAtlasSide) {
      pages.emplace_back();
      x = y = shelf = 0;
    }
    AtlasPage& page = pages.back();
    page.Sprites.push_back(PlacedSprite{image, x + AtlasGutter, y + AtlasGutter});
    page.Width = std::max(page.Width, x + w);
    page.Height = std::max(page.Height, y + h);
    x += w;
    shelf = std::max(shelf, h);
  }
  for (auto& page : pages) {
    // The page is only as large as its sprites reached; the zero fill leaves gutters and unused
    // corners transparent.
    page.Rgba.assign(static_cast<size_t>(page.Width) * page.Height * 4, 0);
    for (const auto& placed : page.Sprites) {
      const SpriteImage& image = *placed.Image;
      for (int row = 0; row < image.Height; ++row) {
        std::memcpy(&page.Rgba[(static_cast<size_t>(placed.Y + row) * page.Width + placed.X) * 4],
                    &image.Rgba[static_cast<size_t>(row) * image.Width * 4], static_cast<size_t>(image.Width) * 4);
      }
    }
  }
  return true;
}

}  // namespace ContentTool
