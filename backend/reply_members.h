#pragma once
// Reads a reply object member by member. A reply is outside input: a member of
// the wrong type, or a required member that is missing, makes the whole reply
// a fault (named after the member) instead of a JSON type error that nothing
// catches. For optional members, null reads as "not there".
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Backend {

class ReplyMembers {
 public:
  using Json = nlohmann::json;

  // `what` names the reply in faults: "The login reply".
  ReplyMembers(const Json& object, std::string what);

  std::string String(const char* member, bool required = false);
  bool Bool(const char* member, bool fallback = false);
  std::optional<int64_t> Integer(const char* member, bool required = false);
  // Null when missing (or after a fault).
  const Json* Object(const char* member, bool required = false);
  const Json* Array(const char* member, bool required = false);

  // The first fault, "" while the reply reads well.
  const std::string& Fault() const { return fault_; }
  bool Ok() const { return fault_.empty(); }
  // Records a fault found by the caller (the first one stays).
  void Fail(std::string fault);

 private:
  const Json* Find(const char* member, bool required);
  void WrongType(const char* member, const char* expected);

  const Json& object_;
  std::string what_;
  std::string fault_;
};

}  // namespace Backend
