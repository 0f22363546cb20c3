#pragma once
// What the meta functions share: reading a request record strictly (a member
// of the wrong type refuses, the log stays quiet: it is outside input) and a
// refusal that logs and asks the game to reload what the server holds.
#include <string>

#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "server/server_module.h"

namespace Server::MetaRequests {

inline FunctionResult Refusal(std::string message) {
  Engine::Log::Warning(message);
  return FunctionResult::Error(std::move(message), true);
}

// False when `args` is not an object or a member has the wrong type.
template <class Request>
bool Read(const Json& args, const char* function, Request& request) {
  Engine::Fields::ReadContext read;
  read.What = function;
  read.LogErrors = false;
  return args.is_object() && Engine::Fields::FromJson(args, request, read) && read.Errors == 0;
}

}  // namespace Server::MetaRequests
