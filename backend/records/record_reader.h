#pragma once
// Reading and writing saved records as the backend stores them: JSON text,
// member names = field names, enumerations as numbers.
#include <string>
#include <string_view>

#include "engine/fields/json_fields.h"

namespace Scripts::Records {

// Reads `text` into `record` (built with its defaults by the caller). Text
// that is not JSON, or not an object, leaves the record as it was; a member of
// the wrong type is logged and keeps its default while the rest is read.
// False when anything was logged.
template <Engine::Fields::Record T>
bool Read(std::string_view text, T& record, std::string_view what) {
  Engine::Fields::Json json;
  if (!Engine::Fields::ParseJson(text, json, what)) return false;
  if (!json.is_object()) {
    Engine::Fields::ReadContext ctx;
    ctx.What = std::string(what);
    ctx.Fail("", "expected an object");
    return false;
  }
  return Engine::Fields::FromJson(json, record, what);
}

template <Engine::Fields::Record T>
std::string Write(const T& record) {
  return Engine::Fields::ToJsonText(record);
}

}  // namespace Scripts::Records
