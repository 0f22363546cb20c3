#pragma once
// Standard Base64 (with "=" padding) of bytes.
#include <string>
#include <string_view>

namespace Orrindale {

std::string Base64Encode(std::string_view bytes);

}  // namespace Orrindale
