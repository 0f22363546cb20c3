#pragma once
// A date-time as configuration and saved text give it, read with the
// culture-independent rules: "2024-03-01", "2024-03-01T12:30:00",
// "2024-03-01 12:30:00.250Z" or the invariant "03/01/2024 12:30:00". A text
// without a zone is taken as UTC, so every device reads it alike.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/fields/text_fields.h"

namespace Engine::Fields {

struct DateTime {
  double UnixSeconds = 0;  // seconds since 1970-01-01 00:00:00 UTC
  bool operator==(const DateTime&) const = default;
};

// False (and `out` unchanged) when the text is not one of the forms above or
// names a day or time that does not exist.
bool ParseDateTime(std::string_view text, DateTime& out);
// "yyyy-MM-ddTHH:mm:ssZ" (with milliseconds when there are any).
std::string DateTimeText(const DateTime& value);

template <>
struct TextCodec<DateTime> {
  static bool Parse(std::string_view text, DateTime& out) { return ParseDateTime(text, out); }
};

}  // namespace Engine::Fields
