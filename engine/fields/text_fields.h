#pragma once
// Setting a field from text by its name, with culture-independent rules:
// bool "True"/"False" in any case, integers with an optional sign, numbers with
// "." as the decimal point, "," as a group separator and an exponent,
// enumerations by exact name or number.
#include <concepts>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/fields/enum_names.h"
#include "engine/fields/fields.h"

namespace Engine::Fields {

namespace Detail {
bool ParseBool(std::string_view text, bool& out);
bool ParseInt64(std::string_view text, int64_t& out);
bool ParseUInt64(std::string_view text, uint64_t& out);
bool ParseDouble(std::string_view text, double& out);
}  // namespace Detail

// Customization point for types the rules above do not cover (a date-time,
// say); the type's own layer specializes it:
//   template <> struct TextCodec<MyDate> {
//     static bool Parse(std::string_view text, MyDate& out);  // out unchanged on false
//   };
template <class T>
struct TextCodec;

template <class T>
concept HasTextCodec = requires(std::string_view text, T& out) {
  { TextCodec<T>::Parse(text, out) } -> std::same_as<bool>;
};

// False when the text does not convert to T, or T has no text form; `out` is
// then unchanged.
template <class T>
bool ParseText(std::string_view text, T& out) {
  if constexpr (HasTextCodec<T>) {
    return TextCodec<T>::Parse(text, out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = std::string(text);
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    return Detail::ParseBool(text, out);
  } else if constexpr (std::is_same_v<T, char>) {
    if (text.size() != 1) return false;
    out = text[0];
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    return EnumParse(text, out);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    int64_t v = 0;
    if (!Detail::ParseInt64(text, v) || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
    out = static_cast<T>(v);
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    uint64_t v = 0;
    if (!Detail::ParseUInt64(text, v) || v > std::numeric_limits<T>::max()) return false;
    out = static_cast<T>(v);
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    double v = 0;
    if (!Detail::ParseDouble(text, v)) return false;
    out = static_cast<T>(v);
    return true;
  } else {
    return false;
  }
}

template <class T>
constexpr bool HasTextForm() {
  return HasTextCodec<T> || std::is_same_v<T, std::string> || std::is_arithmetic_v<T> || std::is_enum_v<T>;
}

enum class SetResult { Set, UnknownField, NotConvertible };

// Sets the field named `name` of `record` from `text`.
template <Record T>
SetResult SetFieldFromText(T& record, std::string_view name, std::string_view text) {
  SetResult result = SetResult::UnknownField;
  record.VisitFields([&](const char* fieldName, auto& field) {
    if (result != SetResult::UnknownField || name != fieldName) return;
    using F = std::remove_cvref_t<decltype(field)>;
    if constexpr (HasTextForm<F>()) {
      result = ParseText(text, field) ? SetResult::Set : SetResult::NotConvertible;
    } else {
      result = SetResult::NotConvertible;
    }
  });
  return result;
}

}  // namespace Engine::Fields
