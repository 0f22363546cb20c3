#pragma once
// The function host's reply: a JSON string whose text is the response
// envelope (Success, ErrorString, ShouldClientReload, Payload). Both layers of
// JSON come from outside and are read with the nesting limit.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Backend {

// The envelope object inside the reply's JSON string, or nothing.
std::optional<nlohmann::json> DecodeEnvelope(const std::string& body);
// An object with a boolean Success whose other members have their own types.
bool IsEnvelope(const nlohmann::json& j);

}  // namespace Backend
