#include "tools/art/png_writer.h"

#include <cstdio>
#include <cstring>

#include <fmt/format.h>
#include <png.h>

#include "engine/core/file_io.h"

namespace Art {
namespace {

// Largest side libpng's simplified API and our row stride (int) take safely.
constexpr int MaxPngSide = 32767;

bool CheckImage(int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
  if (width <= 0 || height <= 0 || width > MaxPngSide || height > MaxPngSide) {
    error = fmt::format("PNG size {}x{} is outside 1..{}", width, height, MaxPngSide);
    return false;
  }
  const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (rgba.size() != expected) {
    error = fmt::format("PNG pixel buffer holds {} bytes, {}x{} RGBA needs {}", rgba.size(), width, height, expected);
    return false;
  }
  return true;
}

}  // namespace

bool WritePng(std::vector<uint8_t>& out, int width, int height,
              const std::vector<uint8_t>& rgba, std::string& error) {
  if (!CheckImage(width, height, rgba, error)) return false;

  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;  // 8-bit sRGB, straight alpha

  // First call sizes the output, the second fills it.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
    error = fmt::format("cannot encode PNG: {}", image.message);
    png_image_free(&image);
    return false;
  }
  out.resize(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
    error = fmt::format("cannot encode PNG: {}", image.message);
    png_image_free(&image);
    out.clear();
    return false;
  }
  out.resize(size);
  return true;
}

bool WritePng(const std::string& path, int width, int height,
              const std::vector<uint8_t>& rgba, std::string& error) {
  std::vector<uint8_t> encoded;
  if (!WritePng(encoded, width, height, rgba, error)) {
    error = fmt::format("{}: {}", path, error);
    return false;
  }
  // Written beside the target and renamed, so an interrupted build never
  // leaves a truncated PNG that a later incremental build would take as up to date.
  std::string writeError;
  if (!Engine::WriteFileAtomically(path, encoded, writeError)) {
    error = writeError;
    return false;
  }
  return true;
}

}  // namespace Art
