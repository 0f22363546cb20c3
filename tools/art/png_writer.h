#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PNG encoding of tightly packed RGBA8 pixels (straight alpha) with libpng.
namespace Art {

bool WritePng(const std::string& path, int width, int height,
              const std::vector<uint8_t>& rgba, std::string& error);

bool WritePng(std::vector<uint8_t>& out, int width, int height,
              const std::vector<uint8_t>& rgba, std::string& error);

}  // namespace Art
