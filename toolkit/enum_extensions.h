#pragma once
// Enumerations by name (configuration text and settings carry names) and the
// list of every value of an enumeration.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/fields/enum_names.h"
#include "toolkit/type_name.h"

namespace Scripts::Orrindale {

namespace EnumExtensions {

// The value whose name equals `input` exactly (case-sensitive); a decimal
// number gives that value; a flag enumeration combines names separated by
// commas. An unknown name logs an error and gives nothing.
template <class T>
  requires std::is_enum_v<T>
std::optional<T> Parse(std::string_view input) {
  T value{};
  if (Engine::EnumParse(input, value)) return value;
  Engine::Log::Error("Could not parse \"" + std::string(input) + "\" as a " + std::string(TypeName<T>()));
  return std::nullopt;
}

}  // namespace EnumExtensions

namespace Orr {

// Every declared value of T, sorted by value read as an unsigned number (so -1
// comes last).
template <Engine::NamedEnum T>
constexpr auto EnumValues() {
  constexpr auto entries = Engine::EnumEntries<T>();
  std::array<T, entries.size()> values{};
  for (size_t i = 0; i < entries.size(); ++i) values[i] = entries[i].Value;
  using U = std::make_unsigned_t<std::underlying_type_t<T>>;
  std::sort(values.begin(), values.end(), [](T a, T b) { return static_cast<U>(a) < static_cast<U>(b); });
  return values;
}

}  // namespace Orr
}  // namespace Scripts::Orrindale
