#pragma once
// Reading the backend's replies: member by member, each reader gives either
// the record or a fault naming the member that is missing or of the wrong
// type. Kept apart from the transport so fuzzing and tests reach them.
#include <map>
#include <optional>
#include <string>

#include "backend/backend_client.h"
#include "engine/net/http_client.h"

namespace Backend::Replies {

// A reply that is not what the request promises.
BackendError BadReply(const std::string& endpoint, std::string message, int status, const Json& customData);
// The error of a failed request: no answer, or an error reply (whose members are checked too).
BackendError ErrorFromReply(const std::string& endpoint, const Engine::Net::HttpResult& reply, const Json& customData);
// The `data` of a login reply; nothing, with `fault` set, when it does not read.
std::optional<LoginResult> ReadLogin(const Json& data, std::string& fault);
// "" when the player data reply reads, else the fault.
std::string ReadData(const Json& data, std::map<std::string, UserDataRecord>& out);
// "" when the script reply reads, else the fault.
std::string ReadScript(const Json& data, ExecuteScriptResult& out);
// "" when the title data reply reads, else the fault.
std::string ReadTitleData(const Json& data, std::map<std::string, std::string>& out);

}  // namespace Backend::Replies
