/*
 * Walks a JSON tree recursively and appends its text to one growing string. Strings, both keys and
 * values, go through a byte class table that finds plain runs to copy whole and stops at bytes
 * needing an escape or a UTF-8 check. Whatever the fast path does not handle, such as floats and
 * invalid UTF-8, is passed to nlohmann's dump() so that the result stays the library's.
 */
#include "server/core/reply_json.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace Server {
namespace {

// 0: copied as it is; 1: needs an escape; 2: starts a multi-byte sequence.
constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> c{};
  for (int i = 0; i < 0x20; ++i) c[static_cast<size_t>(i)] = 1;
  c['"'] = 1;
  c['\\'] = 1;
  // Every byte from 0x80 up stops the plain run, so stray continuation bytes reach Utf8Sequence
  // and are rejected there.
  for (int i = 0x80; i < 0x100; ++i) c[static_cast<size_t>(i)] = 2;
  return c;
}
constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at `p` (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0.
size_t Utf8Sequence(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  const size_t left = static_cast<size_t>(end - p);
  // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the final 0, as do lone
  // continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && Continuation(p[1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !Continuation(p[1]) || !Continuation(p[2])) return 0;
    // E0 9F BF would be U+07FF, which fits in two bytes; E0 A0 80 is U+0800, the first that needs
    // three.
    if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    // ED A0 80 would be U+D800, the first surrogate.
    if (c == 0xED && p[1] > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !Continuation(p[1]) || !Continuation(p[2]) || !Continuation(p[3])) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;  // overlong
    // F4 8F BF BF is U+10FFFF, so a second byte of 0x90 or more goes beyond Unicode.
    if (c == 0xF4 && p[1] > 0x8F) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

void AppendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      const char code[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(code, sizeof code);
    }
  }
}

template <class Int>
void AppendInteger(std::string& out, Int value) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion cannot
  // run out of room.
  std::array<char, 24> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  (void)ec;
  out.append(buffer.data(), end);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  while (p < end) {
    const auto* run = p;
    while (p < end && kClasses[*p] == 0) ++p;
    out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
    if (p == end) break;
    if (kClasses[*p] == 1) {
      AppendEscape(out, *p);
      ++p;
      continue;
    }
    const size_t n = Utf8Sequence(p, end);
    // If dump() throws, `out` already holds the opening quote and the text before the bad byte; a
    // caller passing its own string has to drop that part.
    if (n == 0) {
      // The library's own refusal (type_error 316), as before.
      out += nlohmann::json(std::string(text)).dump();
      return;
    }
    out.append(reinterpret_cast<const char*>(p), n);
    p += n;
  }
  out += '"';
}

void AppendReplyJson(std::string& out, const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::object: {
      out += '{';
      bool first = true;
      // An explicit iterator is used because a range-for over a JSON object yields the values
      // without their keys.
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, it.key());
        out += ':';
        AppendReplyJson(out, it.value());
      }
      out += '}';
      return;
    }
    case Type::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        AppendReplyJson(out, item);
      }
      out += ']';
      return;
    }
    case Type::string: AppendJsonString(out, value.get_ref<const std::string&>()); return;
    case Type::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Type::null: out += "null"; return;
    case Type::number_integer: AppendInteger(out, value.get<int64_t>()); return;
    // Kept apart from the signed case: 18446744073709551615 read as int64_t would print as -1.
    case Type::number_unsigned: AppendInteger(out, value.get<uint64_t>()); return;
    default: out += value.dump(); return;  // floats keep the library's exact form
  }
}

std::string ReplyJson(const nlohmann::json& value) {
  std::string out;
  AppendReplyJson(out, value);
  return out;
}

}  // namespace Server
