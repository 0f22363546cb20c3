#pragma once
// Reply bodies written straight to text. Replies are mostly long strings
// (stored player data, the function host's JSON-in-a-string): their plain
// runs are copied whole instead of escaped byte by byte. The text is the
// same JSON that nlohmann::json::dump() writes.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Server {

// Appends `value` as compact JSON. A string that is not valid UTF-8 is left
// to nlohmann::json::dump(), which refuses it (throws) as before.
void AppendReplyJson(std::string& out, const nlohmann::json& value);
std::string ReplyJson(const nlohmann::json& value);

// Appends `text` as a JSON string literal (quotes included).
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace Server
