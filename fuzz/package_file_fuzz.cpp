// Package files and the PNG atlases inside them are downloaded: any bytes
// must be refused with an error or read within their bounds. The first byte
// picks the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/content/package_file.h"
#include "engine/content/png_decode.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (Engine::Log::SetConsoleEnabled(false), true);
  (void)quiet;
  if (size == 0) return 0;
  std::string error;
  if (data[0] % 2 == 0) {
    Engine::Content::PackageFile file;
    if (file.Parse(std::vector<uint8_t>(data + 1, data + size), error)) {
      for (const auto& entry : file.Entries()) (void)file.Bytes(entry);
    } else if (error.empty()) {
      std::abort();
    }
  } else {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (Engine::Content::DecodePng(bytes, width, height, rgba, error)) {
      if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) std::abort();
    } else if (error.empty()) {
      std::abort();
    }
  }
  return 0;
}
