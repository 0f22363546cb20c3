#pragma once
// Pieces shared by the signed texts the stand-ins hand out and the backend
// checks (sign-in codes, store receipts): "a.b.c" splitting and the ids
// such a text may carry.
#include <string_view>
#include <vector>

namespace Services::SignedText {

// The parts between `separator`s, empty ones included ("a..b" has three).
std::vector<std::string_view> Split(std::string_view text, char separator);

// 1 to 64 letters, digits, '-' or '_'.
bool IsId(std::string_view id);

}  // namespace Services::SignedText
