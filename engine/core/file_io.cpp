/*
 * Reads whole files into memory, replaces files through a temporary one, and escapes text for XML.
 * Both write overloads share one path: the byte-vector form only wraps its data in a view and
 * forwards it.
 */
#include "engine/core/file_io.h"

#include <fstream>

namespace Engine {

bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  // The position at the end is the size; tellg gives -1 on failure, which must be caught before
  // the cast to size_t.
  const auto size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  out.resize(static_cast<size_t>(size));
  if (size > 0) in.read(reinterpret_cast<char*>(out.data()), size);
  return static_cast<bool>(in) || in.eof();
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
  // The temporary file sits in the same folder as the target, because a rename can replace a file
  // in one step only within one file system.
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  std::error_code ec;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot open " + temporary.string() + " for writing";
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late failure such as a full disk shows in the check below,
    // before the old file is replaced.
    out.close();
    if (!out) {
      error = "cannot write " + temporary.string();
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot move " + temporary.string() + " into place: " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each input character is handled once and the output is not scanned again, so an ampersand
  // added by an escape is not escaped twice. Apostrophes pass unchanged, so attribute values need
  // double quotes.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace Engine
