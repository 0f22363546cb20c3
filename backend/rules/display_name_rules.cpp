/*
 * Judges a display name by decoding its UTF-8 strictly, then testing characters, words and length
 * in that order. Length is counted in UTF-16 units, so a character from 0x10000 up, such as an
 * emoji, counts as 2.
 */
#include "backend/rules/display_name_rules.h"

#include <cstdint>

namespace Scripts::DisplayNameRules {
namespace {

// Calls `visit` with each code point; false when the text is not valid UTF-8.
template <class Visit>
bool ForEachCodePoint(std::string_view utf8, Visit&& visit) {
  // Code points before a bad byte have already been visited when this returns false, so callers
  // must drop their tallies.
  for (size_t i = 0; i < utf8.size();) {
    const auto b0 = static_cast<uint8_t>(utf8[i]);
    int extra = 0;
    uint32_t cp = b0, min = 0;
    if (b0 < 0x80) {
      extra = 0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1Fu, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0Fu, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07u, min = 0x10000;
    } else {
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= utf8.size()) return false;
      const auto b = static_cast<uint8_t>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below its minimum 0x80), surrogates and values
    // past Unicode's end.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    visit(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

bool IsControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::optional<size_t> Utf16Length(std::string_view utf8) {
  size_t units = 0;
  if (!ForEachCodePoint(utf8, [&](uint32_t cp) { units += cp >= 0x10000 ? 2 : 1; })) return std::nullopt;
  return units;
}

Verdict Check(std::string_view name, const Services::WordFilter& filter, int minLength, int maxLength) {
  size_t units = 0;
  bool badCharacter = false;
  const bool utf8 = ForEachCodePoint(name, [&](uint32_t cp) {
    units += cp >= 0x10000 ? 2 : 1;
    if (IsControl(cp) || cp == '<' || cp == '>') badCharacter = true;
  });
  if (!utf8 || badCharacter) return Verdict::BadCharacters;
  if (filter.HasBadWordOrDomain(name)) return Verdict::NotAccepted;
  // Both limits must be 0 or more, as a negative one would turn huge in the cast.
  if (units < static_cast<size_t>(minLength)) return Verdict::TooShort;
  if (units > static_cast<size_t>(maxLength)) return Verdict::TooLong;
  return Verdict::Accepted;
}

}  // namespace Scripts::DisplayNameRules
