#pragma once
// The server's reply bodies, as plain values: what a status, an error code or
// a handler's result looks like on the wire. Pure functions; the HTTP wiring
// (server/local_server.cpp) only copies a `JsonReply` into the library's
// response.
//
// Client requests answer {"code","data","status"} on success and
// {"code","status","error","errorCode","errorMessage"} on failure (codes:
// backend/backend_errors.h). The function host answers a JSON string whose
// text is the envelope {"Success","ErrorString","ShouldClientReload","Payload"}.
#include <cstddef>
#include <string>
#include <string_view>

#include "backend/backend_errors.h"
#include "server/server_module.h"

namespace Server {

// A JSON reply body and its HTTP status.
struct JsonReply {
  int Status = 200;
  std::string Body;
};

// The name a status goes by in error bodies ("BadRequest", "NotFound", ...).
const char* StatusText(int status);

// The HTTP status a client request's error code is answered with.
int HttpStatusFor(int errorCode);

// What a refusal is called in an error body.
struct ErrorName {
  std::string Error;
  int Code = 0;
  std::string Message;
};

// A refusal made before any handler ran (by the HTTP library or the wiring),
// in words: the status alone says too little. `path` names a 404.
ErrorName ErrorNameFor(int status, std::string_view path, size_t maxBodyBytes);

// {"code","status","error","errorCode","errorMessage"}.
Json ErrorBody(int status, const ErrorName& name);
JsonReply ErrorReply(int status, const ErrorName& name);

// A client request's reply; its status follows the result's error code.
JsonReply ClientReply(const ClientResult& result);
ClientResult ClientError(Backend::BackendErrorCode code, std::string name, std::string message);

// The function host's reply: the envelope's JSON inside a JSON string. Takes
// the result: its payload (often the largest part) moves into the envelope.
JsonReply FunctionReply(int status, FunctionResult result);
// The envelope alone, as server scripts embed it in their data.
Json EnvelopeJson(FunctionResult result);

// The message a function host request nested too deeply is refused with.
inline constexpr std::string_view kTooDeepMessage = "InvalidArguments: the request is nested deeper than 256 levels";

// A client request's body: a JSON object of bounded depth. Otherwise false,
// and `refusal` holds the 400 reply that says why.
bool ReadClientBody(const std::string& text, Json& body, JsonReply& refusal);

}  // namespace Server
