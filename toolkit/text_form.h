#pragma once
// The ordinary text form of a value, for lookup and assertion messages: texts
// as they are, numbers in their shortest form, enumerations by name, a
// key-value pair as "[key, value]", a tuple as "(a, b, c)", an absent value
// (empty pointer or handle) as "", and anything with a ToString() through it.
#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "engine/fields/enum_names.h"

namespace Scripts::Orrindale {

template <class T>
std::string TextForm(const T& value);

namespace Detail {

template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

template <class T>
struct IsTuple : std::false_type {};
template <class... A>
struct IsTuple<std::tuple<A...>> : std::true_type {};

template <class T>
struct IsOptionalValue : std::false_type {};
template <class T>
struct IsOptionalValue<std::optional<T>> : std::true_type {};

template <class Tuple, size_t... I>
std::string TupleText(const Tuple& t, std::index_sequence<I...>) {
  std::string out = "(";
  ((out += (I == 0 ? "" : ", "), out += TextForm(std::get<I>(t))), ...);
  out += ")";
  return out;
}

}  // namespace Detail

template <class T>
std::string TextForm(const T& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_pointer_v<V> && std::is_convertible_v<const V&, std::string_view>) {
    return value ? std::string(value) : std::string();
  } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<V, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_same_v<V, char>) {
    return std::string(1, value);
  } else if constexpr (std::is_arithmetic_v<V>) {
    return fmt::format("{}", value);
  } else if constexpr (std::is_enum_v<V>) {
    return Engine::EnumToString(value);
  } else if constexpr (Detail::IsPair<V>::value) {
    return "[" + TextForm(value.first) + ", " + TextForm(value.second) + "]";
  } else if constexpr (Detail::IsTuple<V>::value) {
    return Detail::TupleText(value, std::make_index_sequence<std::tuple_size_v<V>>{});
  } else if constexpr (Detail::IsOptionalValue<V>::value) {
    return value ? TextForm(*value) : std::string();
  } else if constexpr (requires { value.ToString(); }) {
    return std::string(value.ToString());
  } else if constexpr (requires { { value.Name() } -> std::convertible_to<std::string_view>; }) {
    // Scene objects and components go by their object's name.
    return std::string(std::string_view(value.Name()));
  } else if constexpr (requires { value == nullptr; *value; }) {
    // Pointers, smart pointers and handles: the pointee's text, "" when empty.
    if (value == nullptr) return std::string();
    if constexpr (requires { TextForm(*value); }) return TextForm(*value);
    else return std::string();
  } else if constexpr (requires { fmt::format("{}", value); }) {
    return fmt::format("{}", value);
  } else {
    return "(object)";
  }
}

}  // namespace Scripts::Orrindale
