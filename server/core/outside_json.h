#pragma once
// Reading JSON that came from outside the server (request bodies, values a
// client stored). nlohmann's tree copies and dumps recurse, so a document
// nested tens of thousands of levels deep would overflow a worker's stack:
// the depth is checked on the raw text first, before any tree is built.
#include <string_view>

#include <nlohmann/json.hpp>

namespace Server {

inline constexpr int kMaxJsonDepth = 256;  // the same limit as the game's readers

// True when no array or object in `text` is nested deeper than `maxDepth`
// (brackets inside strings do not count). Builds nothing; any text is fine.
bool JsonDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

enum class OutsideJson { Ok, TooDeep, Malformed };

// Parses `text` when its depth is within the limit; `out` is left discarded otherwise.
OutsideJson ParseOutsideJson(std::string_view text, nlohmann::json& out);

}  // namespace Server
