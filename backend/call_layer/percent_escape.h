#pragma once
// The function host's body form: the argument record's JSON text, byte by
// byte, with a space as "%20" and every control byte, every byte above 0x7E
// and each reserved character as "%" plus two lower-case hex digits.
#include <optional>
#include <string>
#include <string_view>

namespace Backend {

std::string PercentEscapeBody(std::string_view utf8Text);
// The reverse, for the host side. No value for a "%" not followed by two hex digits.
std::optional<std::string> PercentUnescape(std::string_view escaped);

}  // namespace Backend
