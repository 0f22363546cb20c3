#pragma once
// PNG bytes to straight RGBA8 (the atlases inside content packages).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Content {

// Refuses images larger than MaxTextureSide on a side.
inline constexpr int MaxTextureSide = 8192;
bool DecodePng(std::string_view bytes, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error);
// The image's size from its header, without decoding the pixels (the same
// checks of the header and the size as DecodePng).
bool ReadPngSize(std::string_view bytes, int& width, int& height, std::string& error);

}  // namespace Engine::Content
