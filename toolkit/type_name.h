#pragma once
// Readable type names for log lines ("Failed to find Id in the csv for
// WorldConfig"), without RTTI name demangling.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Scripts::Orrindale {

namespace Detail {

template <class T>
constexpr std::string_view RawTypeName() {
  // g++: "constexpr std::string_view ...RawTypeName() [with T = Foo::Bar; ...]"
  std::string_view name = __PRETTY_FUNCTION__;
  const size_t start = name.find("T = ") + 4;
  size_t end = name.find_first_of(";]", start);
  return name.substr(start, end - start);
}

// Drops the namespace qualification outside template arguments.
constexpr std::string_view SimpleName(std::string_view name) {
  int depth = 0;
  size_t cut = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<') ++depth;
    else if (c == '>') --depth;
    else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

}  // namespace Detail

// The type's own name without namespaces: TypeName<Scripts::WorldConfig>() is "WorldConfig".
template <class T>
constexpr std::string_view TypeName() {
  return Detail::SimpleName(Detail::RawTypeName<T>());
}

// The name a designer understands for a field's type, for conversion errors.
template <class T>
constexpr std::string_view FieldTypeName() {
  if constexpr (std::is_same_v<T, std::string>) return "text";
  else if constexpr (std::is_same_v<T, bool>) return "bool";
  else if constexpr (std::is_same_v<T, char>) return "char";
  else if constexpr (std::is_same_v<T, float>) return "float";
  else if constexpr (std::is_same_v<T, double>) return "double";
  else if constexpr (std::is_same_v<T, int8_t>) return "sbyte";
  else if constexpr (std::is_same_v<T, uint8_t>) return "byte";
  else if constexpr (std::is_same_v<T, int16_t>) return "short";
  else if constexpr (std::is_same_v<T, uint16_t>) return "ushort";
  else if constexpr (std::is_same_v<T, int32_t>) return "int";
  else if constexpr (std::is_same_v<T, uint32_t>) return "uint";
  else if constexpr (std::is_same_v<T, int64_t>) return "long";
  else if constexpr (std::is_same_v<T, uint64_t>) return "ulong";
  else return TypeName<T>();
}

}  // namespace Scripts::Orrindale
