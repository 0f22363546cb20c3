#pragma once
// Fresh identifiers in the standard 36-character text form (lower-case hex, hyphenated, version 4).
#include <string>

namespace Backend {

std::string NewGuid();

}  // namespace Backend
