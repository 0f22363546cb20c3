/*
 * Converts between C++ values and nlohmann JSON, choosing a branch from the static type at compile
 * time. FromJsonText parses, FromJson supplies the ReadContext, and ReadValue then recurses
 * through optionals, lists, maps and record fields, extending the path for list elements, map
 * entries and fields. One ReadContext is passed by reference all the way down, carrying the
 * reading options in and the error count out. WriteValue follows the same structure under
 * WriteOptions, with ToJson and ToJsonText as its entry points. A type with a Codec specialization
 * bypasses the built-in branches in both directions.
 */
#pragma once
// JSON reading and writing of records declared with VH_FIELDS.
//
// Reading keeps a field's default when its member is missing, treats null as
// "no value" for optional fields (and as empty for texts, lists and maps),
// ignores unknown members, and reads enumerations as numbers or names. A value
// of the wrong type is logged with its path and leaves the field unchanged;
// the rest of the record is still read.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/fields/enum_names.h"
#include "engine/fields/fields.h"
#include "engine/fields/text_fields.h"

namespace Engine::Fields {

using Json = nlohmann::json;

// The flag governs enumeration values only. Map keys go through KeyToText, which uses names under
// either setting, and a value without a name is written as its number even when names are asked
// for.
struct WriteOptions {
  // Saved records and server arguments carry enumerations as numbers;
  // configuration text carries names.
  bool EnumsAsNames = false;
};

struct ReadContext {
  // What is being read, for error lines ("GlobalData", "table Worlds").
  std::string What = "record";
  bool LogErrors = true;
  // Configuration tables exported from spreadsheets: numbers and booleans may
  // come as text ("12", "TRUE"), and an empty text leaves the field's default.
  bool TextScalars = false;
  // Grows by one for each Fail call, nested values included. ReadValue does not reset it, so a
  // context reused for several reads holds their sum.
  int Errors = 0;
  // Template loading: resolves an object path ("Panel/Title") inside the
  // template being built to the object's id. Empty outside templates.
  std::function<ObjectId(std::string_view path)> ResolveObjectPath;

  void Fail(std::string_view path, std::string_view problem);
};

// Customization point for types the generic reader does not know:
//   template <> struct Codec<MyType> {
//     static bool Read(const Json&, MyType&, ReadContext&, std::string_view path);
//     static void Write(const MyType&, Json&, const WriteOptions&);
//   };
template <class T>
struct Codec;

// The primary Codec is declared but not defined, so the test is false for a type without a
// specialization. A specialization has to be visible before the first ReadValue or WriteValue for
// its type, or the generic branches may be chosen instead.
template <class T>
concept HasCodec = requires { &Codec<T>::Read; };

namespace Detail {

// This trait and the two below match the exact library template with any allocator, comparator or
// hash. A class derived from std::vector, for example, is not treated as a list.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

std::string_view JsonTypeName(const Json& j);
std::string JoinPath(std::string_view parent, std::string_view child);
std::string IndexPath(std::string_view parent, size_t index);

// JSON object keys are texts, so typed map keys are converted here on reading and by KeyToText on
// writing. Enumeration keys may be names or numbers, which also lets a value without a name,
// written as its number, be read back.
template <class K>
bool KeyFromText(const std::string& text, K& key) {
  if constexpr (std::is_same_v<K, std::string>) {
    key = text;
    return true;
  } else if constexpr (std::is_enum_v<K>) {
    return EnumParse(text, key);
  } else if constexpr (std::is_integral_v<K>) {
    int64_t v = 0;
    if (!Engine::Detail::ParseEnumNumber(text, v)) return false;
    if (v < static_cast<int64_t>(std::numeric_limits<K>::min()) ||
        static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<K>::max()))
      return false;
    key = static_cast<K>(v);
    return true;
  } else {
    static_assert(sizeof(K) == 0, "unsupported map key type");
  }
}

template <class K>
std::string KeyToText(const K& key) {
  if constexpr (std::is_same_v<K, std::string>) {
    return key;
  } else if constexpr (std::is_enum_v<K>) {
    return EnumToString(key);  // dictionary keys are written as names
  } else {
    return std::to_string(key);
  }
}

// A number or boolean written as text; an empty text keeps the default.
template <class T>
bool ReadScalarText(const Json& j, T& out, ReadContext& ctx, std::string_view path, std::string_view expected) {
  // The caller must have checked is_string(), since get_ref throws for another JSON type. A blank
  // text returns true with `out` untouched, so an empty table cell is not an error.
  const auto& text = j.get_ref<const std::string&>();
  if (Engine::Detail::TrimBlanks(text).empty()) return true;
  if (ParseText(text, out)) return true;
  ctx.Fail(path, "expected " + std::string(expected) + ", got \"" + text + "\"");
  return false;
}

}  // namespace Detail

// True means that nothing failed, not that `out` was written: null for a scalar also returns true.
// A failure is recorded where it is found, and the enclosing levels only pass false upward, so it
// is not logged twice.
template <class T>
bool ReadValue(const Json& j, T& out, ReadContext& ctx, std::string_view path);
template <class T>
void WriteValue(const T& value, Json& out, const WriteOptions& options);

template <class T>
bool ReadValue(const Json& j, T& out, ReadContext& ctx, std::string_view path) {
  // The order of the branches matters. The codec test comes first so that a specialization
  // overrides the built-in handling, and bool stands before the integral branch because
  // std::is_integral_v is true for it as well.
  if constexpr (HasCodec<T>) {
    return Codec<T>::Read(j, out, ctx, path);
  } else if constexpr (std::is_same_v<T, Json>) {
    out = j;
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (j.is_boolean()) {
      out = j.get<bool>();
      return true;
    }
    // For booleans, enumerations and numbers null leaves the current value in place, unlike texts,
    // lists and maps, which it empties.
    if (j.is_null()) return true;
    if (ctx.TextScalars && j.is_string()) return Detail::ReadScalarText(j, out, ctx, path, "true or false");
    ctx.Fail(path, std::string("expected true or false, got ") + std::string(Detail::JsonTypeName(j)));
    return false;
  } else if constexpr (std::is_enum_v<T>) {
    if (j.is_number_integer()) {
      // The number is not compared with the declared names, so combined flags and values without a
      // name are accepted.
      out = static_cast<T>(j.get<int64_t>());
      return true;
    }
    if (j.is_string()) {
      const auto& text = j.get_ref<const std::string&>();
      if (ctx.TextScalars && Engine::Detail::TrimBlanks(text).empty()) return true;
      if (EnumParse(text, out)) return true;
      ctx.Fail(path, "unknown name \"" + text + "\"");
      return false;
    }
    if (j.is_null()) return true;
    ctx.Fail(path, std::string("expected an enumeration name or number, got ") + std::string(Detail::JsonTypeName(j)));
    return false;
  } else if constexpr (std::is_integral_v<T>) {
    if (j.is_number_integer()) {
      if constexpr (std::is_unsigned_v<T>) {
        // A non-negative integer may be stored as signed when the Json was built in code, so the
        // sign is tested before reading it as uint64_t. For a uint8_t field 200 is stored, while
        // 300 and -1 end in the range error below.
        if (j.is_number_unsigned() || j.get<int64_t>() >= 0) {
          uint64_t v = j.get<uint64_t>();
          if (v <= std::numeric_limits<T>::max()) {
            out = static_cast<T>(v);
            return true;
          }
        }
      } else {
        // An unsigned value above the int64_t maximum would turn negative in the conversion: 2^63
        // would become the int64_t minimum and pass the range check of an int64_t field.
        if (!j.is_number_unsigned() || j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
          int64_t v = j.get<int64_t>();
          if (v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max()) {
            out = static_cast<T>(v);
            return true;
          }
        }
      }
      ctx.Fail(path, "number out of range");
      return false;
    }
    if (j.is_number_float()) {
      double d = j.get<double>();
      if (d == static_cast<double>(static_cast<int64_t>(d)) && d >= static_cast<double>(std::numeric_limits<T>::min()) &&
          d <= static_cast<double>(std::numeric_limits<T>::max())) {
        out = static_cast<T>(d);
        return true;
      }
      ctx.Fail(path, "expected a whole number");
      return false;
    }
    if (j.is_null()) return true;
    if (ctx.TextScalars && j.is_string()) return Detail::ReadScalarText(j, out, ctx, path, "a whole number");
    ctx.Fail(path, std::string("expected a number, got ") + std::string(Detail::JsonTypeName(j)));
    return false;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (j.is_number()) {
      out = j.get<T>();
      return true;
    }
    if (j.is_null()) return true;
    if (ctx.TextScalars && j.is_string()) return Detail::ReadScalarText(j, out, ctx, path, "a number");
    ctx.Fail(path, std::string("expected a number, got ") + std::string(Detail::JsonTypeName(j)));
    return false;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (j.is_string()) {
      out = j.get<std::string>();
      return true;
    }
    if (j.is_null()) {
      out.clear();
      return true;
    }
    ctx.Fail(path, std::string("expected a text, got ") + std::string(Detail::JsonTypeName(j)));
    return false;
  } else if constexpr (Detail::IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
      return true;
    }
    // Reading starts from a copy of the present value, so members missing from a nested record
    // keep what they had. If anything fails the copy is dropped, and an empty optional stays
    // empty.
    typename T::value_type v = out.value_or(typename T::value_type{});
    if (!ReadValue(j, v, ctx, path)) return false;
    out = std::move(v);
    return true;
  } else if constexpr (Detail::IsVector<T>::value) {
    if (j.is_null()) {
      out.clear();
      return true;
    }
    if (!j.is_array()) {
      ctx.Fail(path, std::string("expected a list, got ") + std::string(Detail::JsonTypeName(j)));
      return false;
    }
    // Parentheses select the constructor that takes a size; braces could create a list holding the
    // size as an element.
    T items(j.size());
    bool ok = true;
    // `&=` does not short-circuit, so every element is read and every error reported. An element
    // that fails keeps its default and its position: [1, true, 3] read as a list of int gives 1,
    // 0, 3, and the result is false.
    for (size_t i = 0; i < j.size(); ++i) ok &= ReadValue(j[i], items[i], ctx, Detail::IndexPath(path, i));
    out = std::move(items);
    return ok;
  } else if constexpr (Detail::IsMap<T>::value) {
    if (j.is_null()) {
      out.clear();
      return true;
    }
    if (!j.is_object()) {
      ctx.Fail(path, std::string("expected an object, got ") + std::string(Detail::JsonTypeName(j)));
      return false;
    }
    // The entries are collected in a new map that replaces the old one, so keys absent from the
    // JSON disappear rather than being merged.
    T items;
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      typename T::key_type key{};
      if (!Detail::KeyFromText(it.key(), key)) {
        ctx.Fail(Detail::JoinPath(path, it.key()), "key cannot be converted");
        ok = false;
        continue;
      }
      typename T::mapped_type value{};
      ok &= ReadValue(it.value(), value, ctx, Detail::JoinPath(path, it.key()));
      // A value that failed to read is still stored, as far as it was filled. Keys that convert to
      // the same number overwrite each other: "05" comes before "5" in the sorted JSON object, so
      // the value of "5" remains.
      items[std::move(key)] = std::move(value);
    }
    out = std::move(items);
    return ok;
  } else if constexpr (Record<T>) {
    if (j.is_null()) {
      // An explicit null resets the whole record to its defaults, whereas a missing member leaves
      // it alone.
      out = T{};
      return true;
    }
    if (!j.is_object()) {
      ctx.Fail(path, std::string("expected an object, got ") + std::string(Detail::JsonTypeName(j)));
      return false;
    }
    bool ok = true;
    // Fields are read in place, not into a copy, so those read successfully stay changed even when
    // another one fails and the result is false.
    out.VisitFields([&](const char* name, auto& field) {
      auto it = j.find(name);
      if (it == j.end()) return;
      ok &= ReadValue(*it, field, ctx, Detail::JoinPath(path, name));
    });
    return ok;
  } else {
    // The condition depends on T, so it stops compilation only when this branch is instantiated
    // for an unsupported type.
    static_assert(sizeof(T) == 0, "this field type has no JSON form; add a Codec specialization");
  }
}

template <class T>
void WriteValue(const T& value, Json& out, const WriteOptions& options) {
  if constexpr (HasCodec<T>) {
    Codec<T>::Write(value, out, options);
  } else if constexpr (std::is_same_v<T, Json>) {
    out = value;
  } else if constexpr (std::is_enum_v<T>) {
    // A combination of flags usually has no single name and is then written as a number, which
    // ReadValue accepts as well.
    if (options.EnumsAsNames && !EnumName(value).empty())
      out = std::string(EnumName(value));
    else
      out = static_cast<std::underlying_type_t<T>>(value);
  } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    out = value;
  } else if constexpr (Detail::IsOptional<T>::value) {
    if (value)
      WriteValue(*value, out, options);
    else
      out = nullptr;
  } else if constexpr (Detail::IsVector<T>::value) {
    out = Json::array();
    for (const auto& item : value) {
      Json element;
      WriteValue(item, element, options);
      out.push_back(std::move(element));
    }
  } else if constexpr (Detail::IsMap<T>::value) {
    // Assigned before the loop so that an empty map becomes {} and not null; indexing with a key
    // then creates the member that the nested call fills.
    out = Json::object();
    for (const auto& [k, v] : value) WriteValue(v, out[Detail::KeyToText(k)], options);
  } else if constexpr (Record<T>) {
    out = Json::object();
    value.VisitFields([&](const char* name, const auto& field) { WriteValue(field, out[name], options); });
  } else {
    static_assert(sizeof(T) == 0, "this field type has no JSON form; add a Codec specialization");
  }
}

template <Record T>
Json ToJson(const T& record, const WriteOptions& options = {}) {
  Json j;
  WriteValue(record, j, options);
  return j;
}

template <Record T>
std::string ToJsonText(const T& record, const WriteOptions& options = {}) {
  // dump() with its default arguments gives compact text and throws when a string is not valid
  // UTF-8, so the record's texts must be UTF-8.
  return ToJson(record, options).dump();
}

// Reads `j` into `record`; false when anything could not be read (logged).
template <Record T>
bool FromJson(const Json& j, T& record, ReadContext& ctx) {
  // The empty path stands for the root: Fail shows it as "(root)", and JoinPath gives the
  // top-level fields their bare names.
  return ReadValue(j, record, ctx, "");
}

// The context is local, so the error count is lost and the default options apply. Callers that
// need TextScalars, silent reading or ResolveObjectPath pass their own ReadContext.
template <Record T>
bool FromJson(const Json& j, T& record, std::string_view what = "record") {
  ReadContext ctx;
  ctx.What = std::string(what);
  return FromJson(j, record, ctx);
}

// Parses text and reads it; a syntax error is logged and leaves the record as it was.
bool ParseJson(std::string_view text, Json& out, std::string_view what);

template <Record T>
bool FromJsonText(std::string_view text, T& record, std::string_view what = "record") {
  Json j;
  // After a syntax error the record is untouched, but false from the next step may come with a
  // partly updated record.
  if (!ParseJson(text, j, what)) return false;
  return FromJson(j, record, what);
}

}  // namespace Engine::Fields
