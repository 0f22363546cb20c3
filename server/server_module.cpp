/*
 * Linear, case-blind header search and exact-case query lookup; callers cannot tell a missing name
 * from an empty value.
 */
#include "server/server_module.h"

#include <algorithm>
#include <cctype>

namespace Server {

std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [k, v] : Headers) {
    // Sizes are compared first because std::equal reads as many characters of name as k has.
    if (k.size() == name.size() &&
        std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      return v;
    }
  }
  return {};
}

std::string HttpRequest::QueryValue(std::string_view name) const {
  auto it = Query.find(std::string(name));
  return it == Query.end() ? std::string() : it->second;
}

}  // namespace Server
