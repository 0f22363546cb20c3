/*
 * Reads PNG data through libpng's simplified API, either for the size alone or for the full RGBA
 * pixels, with one shared header check in front of both.
 */
#include "engine/content/png_decode.h"

#include <png.h>

namespace Engine::Content {

namespace {

// Reads the header into `image`; on failure nothing is left to free.
bool BeginRead(std::string_view bytes, png_image& image, std::string& error) {
  image = png_image{};
  // libpng refuses an image structure whose version is not set, so this must precede the call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = std::string("not a PNG: ") + image.message;
    return false;
  }
  // The limit also keeps the later casts to int in range and bounds the pixel buffer at 8192 *
  // 8192 * 4 bytes, which is 256 MB.
  if (image.width == 0 || image.height == 0 || image.width > MaxTextureSide || image.height > MaxTextureSide) {
    png_image_free(&image);
    error = "PNG size out of range";
    return false;
  }
  return true;
}

}  // namespace

bool ReadPngSize(std::string_view bytes, int& width, int& height, std::string& error) {
  png_image image;
  if (!BeginRead(bytes, image, error)) return false;
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  // The read is not finished here, so libpng's state must be released by hand.
  png_image_free(&image);
  return true;
}

bool DecodePng(std::string_view bytes, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error) {
  png_image image;
  if (!BeginRead(bytes, image, error)) return false;
  // Must be set before PNG_IMAGE_SIZE, which computes the buffer size from the format.
  image.format = PNG_FORMAT_RGBA;
  rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    error = std::string("damaged PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

}  // namespace Engine::Content
