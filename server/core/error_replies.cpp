/*
 * Builds JSON reply bodies from statuses, error codes and handler results. A failed client result
 * goes from ClientReply through HttpStatusFor to ErrorReply and ErrorBody, while a success is
 * assembled as text around its data. Refusals that have no handler result take their words from
 * ErrorNameFor. FunctionReply writes its envelope as text, then escapes that text into a JSON
 * string. No state is kept between calls.
 */
#include "server/core/error_replies.h"

#include <algorithm>

#include <fmt/format.h>

#include "server/core/outside_json.h"
#include "server/core/reply_json.h"

namespace Server {

using Backend::BackendErrorCode;

const char* StatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "BadRequest";
    case 401: return "Unauthorized";
    case 404: return "NotFound";
    case 405: return "MethodNotAllowed";
    case 408: return "RequestTimeout";
    case 409: return "Conflict";
    case 413: return "PayloadTooLarge";
    case 414: return "URITooLong";
    case 415: return "UnsupportedMediaType";
    case 416: return "RangeNotSatisfiable";
    case 431: return "RequestHeaderFieldsTooLarge";
    case 503: return "ServiceUnavailable";
    // A 4xx without its own case shares the name of 400, so 418 gives BadRequest; other unlisted
    // statuses, such as 500 or 302, give InternalServerError.
    default: return status >= 400 && status < 500 ? "BadRequest" : "InternalServerError";
  }
}

int HttpStatusFor(int errorCode) {
  switch (static_cast<BackendErrorCode>(errorCode)) {
    case BackendErrorCode::NotAuthenticated:
    case BackendErrorCode::InvalidAuthCode: return 401;
    case BackendErrorCode::LinkedAccountAlreadyClaimed: return 409;
    case BackendErrorCode::RequestTooLarge: return 413;
    case BackendErrorCode::UnknownRequest:
    case BackendErrorCode::UnknownFunction: return 404;
    case BackendErrorCode::InternalError: return 500;
    // Codes without a case, InvalidParams among them, count as the client's mistake, so a new
    // server-side code needs its own case to become a 5xx.
    default: return 400;
  }
}

namespace {

// A request's path as a reply may quote it: printable ASCII only (anything
// else becomes '?'), so the reply is valid JSON whatever bytes the path held.
std::string QuotablePath(std::string_view path) {
  constexpr size_t kMax = 256;
  std::string out;
  out.reserve(std::min(path.size(), kMax) + 3);
  // Quotes and backslashes pass through and are left for the JSON writer to escape. A 300-byte
  // path gives 256 characters plus the dots, 259 in all, which the reserve above covers.
  for (unsigned char c : path.substr(0, kMax)) out.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?');
  if (path.size() > kMax) out += "...";
  return out;
}

}  // namespace

// 413, 414 and 431 share one name and code, so only the message tells a client which limit it hit.
ErrorName ErrorNameFor(int status, std::string_view path, size_t maxBodyBytes) {
  const int invalid = static_cast<int>(BackendErrorCode::InvalidParams);
  const int tooLarge = static_cast<int>(BackendErrorCode::RequestTooLarge);
  switch (status) {
    case 404: return {"NotFound", static_cast<int>(BackendErrorCode::UnknownRequest), "No such path: " + QuotablePath(path)};
    case 413: return {"RequestTooLarge", tooLarge, fmt::format("The request body is larger than {} bytes", maxBodyBytes)};
    case 414: return {"RequestTooLarge", tooLarge, "The request line is longer than 8192 bytes (path and query together)"};
    case 431: return {"RequestTooLarge", tooLarge, "The request headers are too large"};
    case 416: return {"InvalidParams", invalid, "The requested range is not within the file"};
    case 405: return {"InvalidParams", invalid, "This method is not served here"};
    case 400: return {"InvalidParams", invalid, "The request is not well-formed HTTP"};
    case 503: return {"ServiceUnavailable", static_cast<int>(BackendErrorCode::InternalError), "The server is too busy; try again"};
    default:
      if (status >= 500) return {"InternalError", static_cast<int>(BackendErrorCode::InternalError), "Internal server error"};
      return {"InvalidParams", invalid, "The request was refused"};
  }
}

Json ErrorBody(int status, const ErrorName& name) {
  return Json{{"code", status},
              {"status", StatusText(status)},
              {"error", name.Error},
              {"errorCode", name.Code},
              {"errorMessage", name.Message}};
}

JsonReply ErrorReply(int status, const ErrorName& name) { return {status, ReplyJson(ErrorBody(status, name))}; }

JsonReply ClientReply(const ClientResult& r) {
  if (!r.Ok) {
    const int status = HttpStatusFor(r.ErrorCode);
    return ErrorReply(status, {r.Error, r.ErrorCode, r.ErrorMessage});
  }
  // {"code","data","status"}, written around the data without copying it.
  JsonReply reply{200, R"({"code":200,"data":)"};
  // DataText wins over Data and goes in unparsed, so it has to be one complete JSON value or the
  // whole body breaks. With no text and null Data, the reply carries an empty object.
  if (!r.DataText.empty()) reply.Body += r.DataText;
  else if (r.Data.is_null()) reply.Body += "{}";
  else AppendReplyJson(reply.Body, r.Data);
  reply.Body += R"(,"status":"OK"})";
  return reply;
}

ClientResult ClientError(BackendErrorCode code, std::string name, std::string message) {
  return ClientResult::Failure(static_cast<int>(code), std::move(name), std::move(message));
}

Json EnvelopeJson(FunctionResult r) {
  Json payload = nullptr;
  // The caller gets a tree, so payload text has to be parsed here, a cost FunctionReply avoids. A
  // failed result keeps null even if it carries a payload.
  if (r.Success) payload = r.PayloadText.empty() ? std::move(r.Payload) : Json::parse(r.PayloadText);
  return Json{{"Success", r.Success},
              {"ErrorString", std::move(r.ErrorString)},
              {"ShouldClientReload", r.ShouldClientReload},
              {"Payload", std::move(payload)}};
}

JsonReply FunctionReply(int status, FunctionResult result) {
  // The envelope's members in the order a JSON tree writes them (by name).
  std::string envelope = R"({"ErrorString":)";
  AppendJsonString(envelope, result.ErrorString);
  envelope += R"(,"Payload":)";
  if (!result.Success) envelope += "null";
  else if (!result.PayloadText.empty()) envelope += result.PayloadText;
  else AppendReplyJson(envelope, result.Payload);
  envelope += R"(,"ShouldClientReload":)";
  envelope += result.ShouldClientReload ? "true" : "false";
  envelope += R"(,"Success":)";
  envelope += result.Success ? "true}" : "false}";
  JsonReply reply{status, {}};
  // Escaping the envelope puts a backslash before each quote, so an eighth is added for growth and
  // two bytes for the outer quotes: 800 bytes reserve 902. Needing more only costs a reallocation.
  reply.Body.reserve(envelope.size() + envelope.size() / 8 + 2);
  AppendJsonString(reply.Body, envelope);
  return reply;
}

bool ReadClientBody(const std::string& text, Json& body, JsonReply& refusal) {
  const OutsideJson parsed = ParseOutsideJson(text, body);
  // Depth is tested first to get its own name and message; both refusals carry InvalidParams,
  // which HttpStatusFor turns into 400.
  if (parsed == OutsideJson::TooDeep) {
    refusal = ClientReply(ClientError(BackendErrorCode::InvalidParams, "InvalidArguments",
                                      "The request is nested deeper than 256 levels"));
    return false;
  }
  // Valid JSON that is not an object, such as [1], is refused too.
  if (parsed != OutsideJson::Ok || !body.is_object()) {
    refusal = ClientReply(ClientError(BackendErrorCode::InvalidParams, "InvalidParams", "Malformed request body"));
    return false;
  }
  return true;
}

}  // namespace Server
