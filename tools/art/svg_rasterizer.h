#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// SVG to RGBA rasterization for the content build (librsvg + cairo).
//
// The picture is scaled to fit width x height keeping its aspect ratio and is
// centred; the uncovered margin stays fully transparent. Output is tightly
// packed RGBA8, row-major from the top-left, with straight (not premultiplied)
// alpha, ready for WritePng or an SDL texture.
namespace Art {

// Largest side we agree to rasterize; guards the pixel buffer size against
// a typo in a recipe (a 100000 x 100000 sprite is never intended).
inline constexpr int MaxRasterSide = 8192;

bool RasterizeSvg(const std::string& svgPath, int width, int height,
                  std::vector<uint8_t>& rgbaOut, std::string& error);

bool RasterizeSvgData(std::string_view svgData, int width, int height,
                      std::vector<uint8_t>& rgbaOut, std::string& error);

// The document's own size in pixels at 96 dpi (its width/height, or its
// viewBox when those are missing). The content build uses it for 1x sizes.
bool SvgIntrinsicSize(const std::string& svgPath, double& width, double& height, std::string& error);
bool SvgIntrinsicSizeData(std::string_view svgData, double& width, double& height, std::string& error);

}  // namespace Art
