#pragma once
// Outside JSON (server replies, manifests, downloaded tables) is parsed through
// here. The parser itself is iterative, but copying, printing and walking a
// tree are not: a reply nested 100,000 levels deep would overflow the stack
// the first time anything touched it. So a document nested deeper than the
// limit is refused before any tree is built.
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine::BoundedJson {

// Deeper than any record, table or reply the game exchanges.
inline constexpr int MaxDepth = 256;

// True when arrays and objects in `text` nest deeper than `maxDepth`
// (brackets inside strings do not count). Linear, allocates nothing.
bool NestedDeeperThan(std::string_view text, int maxDepth = MaxDepth);

// Parses `text`, or gives a discarded value (is_discarded()) when it is not
// JSON or nests too deep. Never throws.
nlohmann::json Parse(std::string_view text, int maxDepth = MaxDepth);
nlohmann::ordered_json ParseOrdered(std::string_view text, int maxDepth = MaxDepth);

}  // namespace Engine::BoundedJson
