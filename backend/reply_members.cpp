/*
 * Reads typed members out of a JSON reply and remembers the first fault. The getters go through
 * Find, which returns nothing once a fault is set, so a caller can read all its members in a row
 * and check Ok() once at the end.
 */
#include "backend/reply_members.h"

#include <fmt/format.h>

namespace Backend {

// Only a reference to the object is kept, and Object and Array return pointers into it, so it must
// outlive both the reader and those pointers.
ReplyMembers::ReplyMembers(const Json& object, std::string what) : object_(object), what_(std::move(what)) {
  if (!object_.is_object()) fault_ = what_ + " is not a JSON object";
}

void ReplyMembers::Fail(std::string fault) {
  if (fault_.empty()) fault_ = std::move(fault);
}

const nlohmann::json* ReplyMembers::Find(const char* member, bool required) {
  if (!Ok()) return nullptr;
  // A required member that is null faults just like a missing one.
  auto it = object_.find(member);
  if (it == object_.end() || it->is_null()) {
    if (required) Fail(fmt::format("{} has no `{}`", what_, member));
    return nullptr;
  }
  return &*it;
}

void ReplyMembers::WrongType(const char* member, const char* expected) {
  Fail(fmt::format("{} has `{}` that is not {}", what_, member, expected));
}

std::string ReplyMembers::String(const char* member, bool required) {
  const Json* j = Find(member, required);
  if (!j) return {};
  if (!j->is_string()) {
    WrongType(member, "a text");
    return {};
  }
  return j->get<std::string>();
}

bool ReplyMembers::Bool(const char* member, bool fallback) {
  const Json* j = Find(member, false);
  if (!j) return fallback;
  if (!j->is_boolean()) {
    WrongType(member, "true or false");
    return fallback;
  }
  return j->get<bool>();
}

std::optional<int64_t> ReplyMembers::Integer(const char* member, bool required) {
  const Json* j = Find(member, required);
  if (!j) return std::nullopt;
  if (j->is_number_integer()) return j->get<int64_t>();
  if (j->is_number_unsigned() && j->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) return j->get<int64_t>();
  // Numbers with a fraction part end here, even 2.0, because the parser stores them as floating
  // point.
  WrongType(member, "a whole number");
  return std::nullopt;
}

const nlohmann::json* ReplyMembers::Object(const char* member, bool required) {
  // A null result alone doesn't tell a missing optional member from a wrong type; only the latter
  // clears Ok().
  const Json* j = Find(member, required);
  if (j && !j->is_object()) {
    WrongType(member, "an object");
    return nullptr;
  }
  return j;
}

const nlohmann::json* ReplyMembers::Array(const char* member, bool required) {
  const Json* j = Find(member, required);
  if (j && !j->is_array()) {
    WrongType(member, "a list");
    return nullptr;
  }
  return j;
}

}  // namespace Backend
