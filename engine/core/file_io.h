#pragma once
// Whole-file reads, atomic writes and small text escapes shared by the tools,
// the content system and the local backend.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Reads the whole file into `out`; false when it cannot be opened or read.
bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& out);

// Writes `bytes` to `path` + ".tmp" and renames it over `path`, so a reader
// (or a crash) never sees half a file. False with `error` set; the temporary
// file is removed then and `path` is left as it was.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& error);
bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error);

// Escapes &, <, > and " for XML text and attribute values.
std::string XmlEscape(std::string_view text);

}  // namespace Engine
