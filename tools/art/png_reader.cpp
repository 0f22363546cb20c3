/*
 * Decodes PNG bytes with libpng's simplified API: begin parses the header, the size is checked,
 * then finish converts the pixels to RGBA8. The file version loads the bytes and passes them on,
 * adding the path to errors. The size and pixel outputs are assigned only on success.
 */
#include "tools/art/png_reader.h"

#include <cstring>

#include <fmt/format.h>
#include <png.h>

#include "engine/core/file_io.h"

namespace Art {
namespace {

// Refuse pictures whose pixels would not fit a sane buffer (a hostile or
// broken header can claim 2^31 x 2^31).
constexpr png_uint_32 MaxReadSide = 16384;

}  // namespace

bool ReadPng(const std::vector<uint8_t>& data, int& width, int& height,
             std::vector<uint8_t>& rgbaOut, std::string& error) {
  if (data.empty()) {
    error = "cannot decode PNG: no bytes given";
    return false;
  }
  png_image image;
  // libpng requires a cleared structure with the version set before the begin call.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    error = fmt::format("cannot decode PNG: {}", image.message);
    return false;
  }
  // Checked before allocating, since the header alone decides the buffer size. At the limit, 16384
  // * 16384 * 4 bytes is 1 GiB.
  if (image.width == 0 || image.height == 0 || image.width > MaxReadSide || image.height > MaxReadSide) {
    error = fmt::format("PNG size {}x{} is outside 1..{}", image.width, image.height, MaxReadSide);
    // Stopping between begin and finish leaves libpng's read state allocated, so it must be freed
    // here.
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = fmt::format("cannot decode PNG: {}", image.message);
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  rgbaOut = std::move(pixels);
  return true;
}

bool ReadPngFile(const std::string& path, int& width, int& height,
                 std::vector<uint8_t>& rgbaOut, std::string& error) {
  std::vector<uint8_t> data;
  if (!Engine::ReadFileBytes(path, data)) {
    error = fmt::format("cannot open PNG '{}'", path);
    return false;
  }
  if (!ReadPng(data, width, height, rgbaOut, error)) {
    error = fmt::format("{}: {}", path, error);
    return false;
  }
  return true;
}

}  // namespace Art
