/*
 * Cuts a text at a separator into views that point into the caller's buffer, and checks texts
 * against the id alphabet.
 */
#include "services/signed_text.h"

namespace Services::SignedText {

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    // "a." gives "a" and then an empty part; an empty text gives one empty part.
    start = end + 1;
  }
  return parts;
}

bool IsId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace Services::SignedText
