/*
 * Measures bracket depth in one pass over the raw text and hands only text within the limit to the
 * parser; a refusal and a syntax error both come back as a discarded value.
 */
#include "engine/core/bounded_json.h"

namespace Engine::BoundedJson {

bool NestedDeeperThan(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote doesn't end the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > maxDepth) return true;
        break;
      case ']':
      case '}':
        // Stray closers stop at zero, as a negative depth would hide later nesting: "]]" followed
        // by "[[" still reaches 2.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return false;
}

nlohmann::json Parse(std::string_view text, int maxDepth) {
  if (NestedDeeperThan(text, maxDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

nlohmann::ordered_json ParseOrdered(std::string_view text, int maxDepth) {
  if (NestedDeeperThan(text, maxDepth)) return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
  return nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace Engine::BoundedJson
