#include "toolkit/string_extensions.h"

namespace Scripts::Orrindale::StringExtensions {
namespace {

// Reads UTF-8 as UTF-16 code units, one unit per call: code points above
// U+FFFF come out as two surrogates; a malformed sequence reads as U+FFFD per
// bad byte, as a standard decoder would.
class Utf16Units {
 public:
  explicit Utf16Units(std::string_view s) : s_(s) {}

  // False at the end of the text.
  bool Next(uint16_t& unit) {
    if (pendingLow_) {
      unit = pendingLow_;
      pendingLow_ = 0;
      return true;
    }
    if (pos_ >= s_.size()) return false;
    const auto b0 = static_cast<uint8_t>(s_[pos_]);
    if (b0 < 0x80) {
      ++pos_;
      unit = b0;
      return true;
    }
    int extra;
    uint32_t cp;
    uint32_t min;
    if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1Fu, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0Fu, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07u, min = 0x10000;
    } else {
      ++pos_;
      unit = 0xFFFD;
      return true;
    }
    size_t p = pos_ + 1;
    for (int k = 0; k < extra; ++k, ++p) {
      if (p >= s_.size() || (static_cast<uint8_t>(s_[p]) & 0xC0) != 0x80) {
        ++pos_;
        unit = 0xFFFD;
        return true;
      }
      cp = (cp << 6) | (static_cast<uint8_t>(s_[p]) & 0x3Fu);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      ++pos_;
      unit = 0xFFFD;
      return true;
    }
    pos_ = p;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit = static_cast<uint16_t>(0xD800 + (cp >> 10));
      pendingLow_ = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
      return true;
    }
    unit = static_cast<uint16_t>(cp);
    return true;
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;
  uint16_t pendingLow_ = 0;
};

class Utf16View {
 public:
  explicit Utf16View(std::u16string_view s) : s_(s) {}
  bool Next(uint16_t& unit) {
    if (pos_ >= s_.size()) return false;
    unit = static_cast<uint16_t>(s_[pos_++]);
    return true;
  }

 private:
  std::u16string_view s_;
  size_t pos_ = 0;
};

// Two interleaved djb2-xor lanes over the code units, up to the first NUL.
template <class Units>
int32_t HashUnits(Units units) {
  uint32_t h1 = 5381;
  uint32_t h2 = 5381;
  uint16_t unit = 0;
  while (units.Next(unit) && unit != 0) {
    h1 = (h1 * 33u) ^ unit;
    if (!units.Next(unit) || unit == 0) break;
    h2 = (h2 * 33u) ^ unit;
  }
  return static_cast<int32_t>(h1 + h2 * 1566083941u);
}

}  // namespace

int32_t GetStableHashCode(std::string_view utf8) { return HashUnits(Utf16Units(utf8)); }
int32_t GetStableHashCode(std::u16string_view utf16) { return HashUnits(Utf16View(utf16)); }

}  // namespace Scripts::Orrindale::StringExtensions
