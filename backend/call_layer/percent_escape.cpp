/*
 * Escapes text byte by byte as %xx and reads such text back. A table built at compile time decides
 * which bytes are escaped. As '%' is itself among them, unescaping restores the exact input.
 */
#include "backend/call_layer/percent_escape.h"

#include <array>

namespace Backend {
namespace {

constexpr std::string_view kReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";

constexpr std::array<bool, 256> MakeEscapeTable() {
  std::array<bool, 256> table{};
  // Escapes control bytes, space, DEL and every byte of a multi-byte UTF-8 character: "é" becomes
  // "%c3%a9".
  for (int b = 0; b < 256; ++b) table[b] = b <= 0x20 || b > 0x7E;
  for (char c : kReserved) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kEscape = MakeEscapeTable();
static_assert(kReserved.size() == 25);

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PercentEscapeBody(std::string_view utf8Text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8Text.size() + utf8Text.size() / 2);
  for (char c : utf8Text) {
    // A plain char may be negative and would index outside the table.
    const auto b = static_cast<unsigned char>(c);
    if (kEscape[b]) {
      out.push_back('%');
      out.push_back(kDigits[b >> 4]);
      out.push_back(kDigits[b & 0x0f]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<std::string> PercentUnescape(std::string_view escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '%') {
      out.push_back(escaped[i]);
      continue;
    }
    // Both digits must be present: "%4" gives nothing, while "%41" gives 4 * 16 + 1 = 65, "A".
    if (i + 2 >= escaped.size()) return std::nullopt;
    const int hi = HexValue(escaped[i + 1]);
    const int lo = HexValue(escaped[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

}  // namespace Backend
