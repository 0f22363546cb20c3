#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PNG decoding to tightly packed RGBA8 (straight alpha), whatever the file's
// colour type or bit depth. The content build uses it to check its output and
// to pack ready-made PNGs; the tests use it to read back what WritePng wrote.
namespace Art {

bool ReadPng(const std::vector<uint8_t>& data, int& width, int& height,
             std::vector<uint8_t>& rgbaOut, std::string& error);

bool ReadPngFile(const std::string& path, int& width, int& height,
                 std::vector<uint8_t>& rgbaOut, std::string& error);

}  // namespace Art
