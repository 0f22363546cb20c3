/*
 * Turns configuration text into booleans, integers and doubles, and builds the paths and type
 * names that the JSON reader puts into its error lines. The number parsers share one pattern:
 * TrimBlanks removes the outer blanks, the remaining characters are checked against a narrow set,
 * and std::from_chars must then consume the whole rest, so trailing characters make the text fail.
 * The text parsers report failure only through their result, which leaves it to the caller to
 * record the problem through ReadContext::Fail.
 */
#include <charconv>
#include <cctype>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/bounded_json.h"
#include "engine/core/log.h"
#include "engine/fields/enum_names.h"
#include "engine/fields/json_fields.h"
#include "engine/fields/text_fields.h"

namespace Engine {
namespace Detail {

std::string_view TrimBlanks(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

// Accepts an optional sign followed by decimal digits and nothing else, so a name such as "Rare"
// is refused here and EnumParse goes on to look it up. A number beyond int64_t makes from_chars
// report an error and leaves `out` as it was.
bool ParseEnumNumber(std::string_view text, int64_t& out) {
  text = TrimBlanks(text);
  if (text.empty()) return false;
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
  // from_chars takes a leading minus but no plus, so the plus is stepped over: "+12" is parsed
  // from "12", while "-12" is passed whole.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(first, text.data() + text.size(), out);
  return ec == std::errc{} && p == text.data() + text.size();
}

}  // namespace Detail

namespace Fields {

void ReadContext::Fail(std::string_view path, std::string_view problem) {
  // Counted before the LogErrors test, so a silent read still shows its failures in Errors.
  ++Errors;
  if (!LogErrors) return;
  Log::Error(fmt::format("Could not read {} field '{}': {}", What, path.empty() ? "(root)" : path, problem));
}

bool ParseJson(std::string_view text, Json& out, std::string_view what) {
  Json parsed = BoundedJson::Parse(text);
  if (parsed.is_discarded()) {
    Log::Error(fmt::format("Could not parse {}: the text is not valid JSON or nests too deep", what));
    return false;
  }
  out = std::move(parsed);
  return true;
}

namespace Detail {

std::string_view JsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "a list";
    case Json::value_t::string: return "a text";
    case Json::value_t::boolean: return "true/false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    default: return "an unknown value";
  }
}

std::string JoinPath(std::string_view parent, std::string_view child) {
  // Without this case a field of the root record would be reported with a leading dot.
  if (parent.empty()) return std::string(child);
  std::string s;
  s.reserve(parent.size() + 1 + child.size());
  s.append(parent).append(".").append(child);
  return s;
}

std::string IndexPath(std::string_view parent, size_t index) { return fmt::format("{}[{}]", parent, index); }

bool ParseBool(std::string_view text, bool& out) {
  text = Engine::Detail::TrimBlanks(text);
  // Only the text is lowered, so `word` has to be given in lower case.
  auto equalsNoCase = [&](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
  };
  if (equalsNoCase("true")) {
    out = true;
    return true;
  }
  if (equalsNoCase("false")) {
    out = false;
    return true;
  }
  return false;
}

bool ParseInt64(std::string_view text, int64_t& out) { return Engine::Detail::ParseEnumNumber(text, out); }

// Covers the values above the int64_t maximum that ParseInt64 refuses; a minus sign fails the
// digit test.
bool ParseUInt64(std::string_view text, uint64_t& out) {
  text = Engine::Detail::TrimBlanks(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && p == text.data() + text.size();
}

bool ParseDouble(std::string_view text, double& out) {
  text = Engine::Detail::TrimBlanks(text);
  // "," separates digit groups of the whole part; it never is a decimal point,
  // and after the point or in the exponent it makes the text no number.
  std::string cleaned;
  // "1,234.5" becomes "1234.5", while "1.234,5" fails at its comma because the point has already
  // ended the whole part.
  cleaned.reserve(text.size());
  bool wholePart = true;
  for (char c : text) {
    if (c == '.' || c == 'e' || c == 'E') wholePart = false;
    if (c != ',') cleaned.push_back(c);
    else if (!wholePart) return false;
  }
  std::string_view s = cleaned;
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  // Keeps out words such as "inf" and "nan", which from_chars would accept as numbers.
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
      return false;
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (ec != std::errc{} || p != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace Detail
}  // namespace Fields
}  // namespace Engine
