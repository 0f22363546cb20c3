#pragma once
// Names of enumeration values, for configuration text and settings.
//
//   enum class Rarity { Common, Rare, Epic, Legendary };
//   VH_ENUM_NAMES(Rarity, Common, Rare, Epic, Legendary)
//
// Use the macro in the enum's own namespace (it is found by argument-dependent
// lookup). VH_ENUM_FLAGS marks a flag enumeration, whose text may combine names
// separated by commas ("A, B").
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/fields/for_each.h"

namespace Engine {

template <class E>
struct EnumEntry {
  std::string_view Name;
  E Value;
};

}  // namespace Engine

#define VH_ENUM_ENTRY_ONE(x) ::Engine::EnumEntry<VhEnum>{#x, VhEnum::x},

#define VH_ENUM_NAMES(Enum, ...)                                  \
  [[maybe_unused]] constexpr auto VhEnumEntries(Enum) {           \
    using VhEnum = Enum;                                          \
    return std::array{VH_FOR_EACH(VH_ENUM_ENTRY_ONE, __VA_ARGS__)}; \
  }

#define VH_ENUM_FLAGS(Enum, ...)                                  \
  VH_ENUM_NAMES(Enum, __VA_ARGS__)                                \
  [[maybe_unused]] constexpr bool VhEnumIsFlags(Enum) { return true; }

namespace Engine {

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { VhEnumEntries(e); };

template <class E>
constexpr bool IsFlagsEnum() {
  if constexpr (requires(E e) { VhEnumIsFlags(e); }) return true;
  return false;
}

template <NamedEnum E>
constexpr auto EnumEntries() {
  return VhEnumEntries(E{});
}

// The declared name of a value, or empty when the value has none.
template <class E>
std::string_view EnumName(E value) {
  if constexpr (NamedEnum<E>) {
    for (const auto& e : EnumEntries<E>())
      if (e.Value == value) return e.Name;
  }
  return {};
}

// Text form: the name when there is one, else the number.
template <class E>
std::string EnumToString(E value) {
  std::string_view name = EnumName(value);
  if (!name.empty()) return std::string(name);
  return std::to_string(static_cast<std::underlying_type_t<E>>(value));
}

namespace Detail {
bool ParseEnumNumber(std::string_view text, int64_t& out);
std::string_view TrimBlanks(std::string_view text);
}  // namespace Detail

// Exact, case-sensitive name; a decimal number gives that value; for flag
// enumerations several names separated by commas are combined.
template <class E>
bool EnumParse(std::string_view text, E& out) {
  using U = std::underlying_type_t<E>;
  int64_t number = 0;
  if (Detail::ParseEnumNumber(text, number)) {
    out = static_cast<E>(static_cast<U>(number));
    return true;
  }
  if constexpr (NamedEnum<E>) {
    auto lookup = [](std::string_view name, E& value) {
      for (const auto& e : EnumEntries<E>())
        if (e.Name == name) {
          value = e.Value;
          return true;
        }
      return false;
    };
    if constexpr (IsFlagsEnum<E>()) {
      U combined = 0;
      size_t start = 0;
      while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view part = Detail::TrimBlanks(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        E v{};
        if (!lookup(part, v)) return false;
        combined = static_cast<U>(combined | static_cast<U>(v));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
      out = static_cast<E>(combined);
      return true;
    } else {
      return lookup(text, out);
    }
  }
  return false;
}

}  // namespace Engine
