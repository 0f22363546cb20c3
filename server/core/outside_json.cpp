#include "server/core/outside_json.h"

namespace Server {

bool JsonDepthWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > maxDepth) return false;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return true;
}

OutsideJson ParseOutsideJson(std::string_view text, nlohmann::json& out) {
  out = nlohmann::json(nlohmann::json::value_t::discarded);
  if (!JsonDepthWithin(text)) return OutsideJson::TooDeep;
  out = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  return out.is_discarded() ? OutsideJson::Malformed : OutsideJson::Ok;
}

}  // namespace Server
