#include "toolkit/orr_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace Scripts::Orrindale::Orr {
namespace {

// Longest whole-number text: "-" and 309 digits.
constexpr size_t kMaxDigits = 320;

// The whole-number text of an integral double: fixed point, no grouping, at
// most 15 significant digits (further digits written as 0). Returns the length.
size_t WholeNumberText(double f, char* out) {
  if (f == 0) {  // also -0
    out[0] = '0';
    return 1;
  }
  if (std::fabs(f) < 1e15) {
    // Below 10^15 every integer is exact and has at most 15 digits.
    auto [end, ec] = std::to_chars(out, out + kMaxDigits, static_cast<int64_t>(f));
    return static_cast<size_t>(end - out);
  }
  // d.dddddddddddddde+XX: 15 significant digits, then zeros up to the exponent.
  char sci[40];
  auto sciEnd = fmt::format_to(sci, "{:.14e}", f);
  const std::string_view s(sci, static_cast<size_t>(sciEnd - sci));
  size_t n = 0;
  size_t i = 0;
  if (s[0] == '-') {
    out[n++] = '-';
    ++i;
  }
  const size_t ePos = s.find('e');
  int exponent = 0;
  const char* e = s.data() + ePos + 1;
  if (*e == '+') ++e;
  std::from_chars(e, s.data() + s.size(), exponent);
  out[n++] = s[i];
  const std::string_view fraction = s.substr(i + 2, ePos - (i + 2));
  for (int k = 0; k < exponent; ++k) out[n++] = k < static_cast<int>(fraction.size()) ? fraction[static_cast<size_t>(k)] : '0';
  return n;
}

}  // namespace

std::string FormatDouble(double value, int roundAtDigits, int roundToDigits, std::string_view separator,
                         bool forceSign) {
  // Not a number and the infinities have no digits to group; they read as themselves.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

  const double f = std::floor(value);
  char digits[kMaxDigits];
  const size_t length = WholeNumberText(f, digits);
  if (static_cast<int>(length) < roundAtDigits) return std::string(digits, length);

  const int g = static_cast<int>((length - 1) / 3);
  char suffix[2];
  std::string_view suffixText;
  if (g < static_cast<int>(graduations.size())) {
    suffixText = graduations[static_cast<size_t>(g)];
  } else {
    suffix[0] = static_cast<char>('A' + (g - 5) / 26);
    suffix[1] = static_cast<char>('A' + (g - 5) % 26);
    suffixText = std::string_view(suffix, 2);
  }
  const size_t r = static_cast<size_t>(std::clamp(roundToDigits, 0, 3 * g));
  const size_t headLength = length - 3 * static_cast<size_t>(g);

  std::string result;
  result.reserve(1 + headLength + 1 + r + separator.size() + suffixText.size());
  if (forceSign && f > 0) result += '+';
  result.append(digits, headLength);
  if (r > 0) {
    result += '.';
    result.append(digits + headLength, r);
  }
  result.append(separator);
  result.append(suffixText);
  return result;
}

}  // namespace Scripts::Orrindale::Orr
