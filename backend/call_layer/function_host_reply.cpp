#include "backend/call_layer/function_host_reply.h"

#include "engine/core/bounded_json.h"

namespace Backend {

// The function host's reply: a JSON string whose text is the envelope.
std::optional<nlohmann::json> DecodeEnvelope(const std::string& body) {
  auto outer = Engine::BoundedJson::Parse(body);
  if (!outer.is_string()) return std::nullopt;
  auto inner = Engine::BoundedJson::Parse(outer.get_ref<const std::string&>());
  if (!inner.is_object()) return std::nullopt;
  return inner;
}

// An envelope is an object with a boolean Success; its other members, when
// present, have their own types (a reply that breaks this is unreadable).
bool IsEnvelope(const nlohmann::json& j) {
  if (!j.is_object() || !j.contains("Success") || !j["Success"].is_boolean()) return false;
  auto typed = [&j](const char* member, bool (nlohmann::json::*is)() const noexcept) {
    auto it = j.find(member);
    return it == j.end() || it->is_null() || ((*it).*is)();
  };
  return typed("ErrorString", &nlohmann::json::is_string) && typed("ShouldClientReload", &nlohmann::json::is_boolean);
}

}  // namespace Backend
