/*
 * Settles failure without exceptions: nesting is measured on the raw text, and nlohmann's parser,
 * told not to throw, marks bad syntax as discarded.
 */
#include "server/core/outside_json.h"

#include "engine/core/bounded_json.h"

namespace Server {

bool JsonDepthWithin(std::string_view text, int maxDepth) {
  return !Engine::BoundedJson::NestedDeeperThan(text, maxDepth);
}

OutsideJson ParseOutsideJson(std::string_view text, nlohmann::json& out) {
  // Assigned before the depth check so that a TooDeep return cannot leave the caller's earlier
  // content in `out`.
  out = nlohmann::json(nlohmann::json::value_t::discarded);
  if (!JsonDepthWithin(text)) return OutsideJson::TooDeep;
  out = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  return out.is_discarded() ? OutsideJson::Malformed : OutsideJson::Ok;
}

}  // namespace Server
