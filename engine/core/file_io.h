#pragma once
// Whole-file reads and small text escapes shared by the tools, the content
// system and the local backend.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Reads the whole file into `out`; false when it cannot be opened or read.
bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& out);

// Escapes &, <, > and " for XML text and attribute values.
std::string XmlEscape(std::string_view text);

}  // namespace Engine
