#pragma once
// Which display names a player may choose: the one rule the name window and
// the server's display-name request share. Lengths count UTF-16 units (3 to
// 20 by default); a name with a bad word or web domain is not accepted; names
// are shown as rich text in other players' leaderboards, so control
// characters, '<', '>' and text that is not UTF-8 are refused as well.
#include <cstddef>
#include <optional>
#include <string_view>

#include "services/word_filter/word_filter.h"

namespace Scripts::DisplayNameRules {

inline constexpr int MinLength = 3;
inline constexpr int MaxLength = 20;

enum class Verdict { Accepted, TooShort, TooLong, NotAccepted, BadCharacters };

// UTF-16 units of a UTF-8 text, or nothing when the text is not valid UTF-8.
std::optional<size_t> Utf16Length(std::string_view utf8);

// The filter's refusal wins over the length's, as the name window shows it.
Verdict Check(std::string_view name, const Services::WordFilter& filter, int minLength = MinLength,
              int maxLength = MaxLength);

}  // namespace Scripts::DisplayNameRules
