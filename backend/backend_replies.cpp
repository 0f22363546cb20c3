/*
 * Turns the backend's parsed replies into the client's records, and failed requests into a
 * BackendError. Each reader wraps the JSON in a ReplyMembers, which remembers a fault while
 * members are read, so a reader can take several members in a row and check once at the end.
 * Readers of nested objects hand their fault to the enclosing reader or return it at once. A
 * caller should look at the fault before using a filled record, since the map and script readers
 * write into `out` or `r` as they go.
 */
#include "backend/backend_replies.h"

#include <fmt/format.h>

#include "backend/reply_members.h"
#include "engine/core/bounded_json.h"

namespace Backend::Replies {

BackendError BadReply(const std::string& endpoint, std::string message, int status, const Json& customData) {
  BackendError error;
  error.HttpCode = status;
  error.Error = BackendErrorCode::BadReply;
  error.ErrorName = "BadReply";
  error.ErrorMessage = std::move(message);
  error.ApiEndpoint = endpoint;
  error.CustomData = customData;
  return error;
}

// Three outcomes: no answer gives NetworkError with HttpCode left at 0, an answer whose body is no
// JSON object or has a faulty member gives BadReply with the HTTP status, and a well-formed error
// reply keeps the server's own code, name and message.
BackendError ErrorFromReply(const std::string& endpoint, const Engine::Net::HttpResult& reply, const Json& customData) {
  if (reply.NetworkError) {
    BackendError error;
    error.ApiEndpoint = endpoint;
    error.CustomData = customData;
    error.Error = BackendErrorCode::NetworkError;
    error.ErrorName = "NetworkError";
    error.ErrorMessage = reply.Error;
    error.TimedOut = reply.TimedOut;
    return error;
  }
  const Json body = Engine::BoundedJson::Parse(reply.Body);
  if (!body.is_object()) {
    return BadReply(endpoint, fmt::format("HTTP {} with an unreadable body", reply.Status), reply.Status, customData);
  }
  ReplyMembers members(body, fmt::format("The HTTP {} error reply", reply.Status));
  BackendError error;
  error.ApiEndpoint = endpoint;
  error.CustomData = customData;
  error.HttpCode = reply.Status;
  error.HttpStatus = members.String("status");
  error.ErrorName = members.String("error");
  const std::optional<int64_t> code = members.Integer("errorCode");
  error.ErrorMessage = members.String("errorMessage");
  if (!members.Ok()) return BadReply(endpoint, members.Fault(), reply.Status, customData);
  // The range check comes before the cast because the code is read as 64 bits and the enum holds
  // an int: 1058 becomes NameNotAvailable, while a missing code, -1 or 3000000000 becomes
  // BadReply. A code without an enumerator is kept as its number.
  error.Error = code && *code >= 0 && *code <= INT32_MAX ? static_cast<BackendErrorCode>(*code) : BackendErrorCode::BadReply;
  if (error.ErrorName.empty()) error.ErrorName = "BadReply";
  if (error.ErrorMessage.empty()) error.ErrorMessage = fmt::format("HTTP {} without an error message", reply.Status);
  return error;
}

std::optional<LoginResult> ReadLogin(const Json& data, std::string& fault) {
  LoginResult r;
  ReplyMembers m(data, "The login reply");
  r.PlayerId = m.String("PlayerId", true);
  r.SessionTicket = m.String("SessionTicket", true);
  r.NewlyCreated = m.Bool("NewlyCreated");
  if (const Json* token = m.Object("EntityToken")) {
    ReplyMembers t(*token, "The login reply's EntityToken");
    r.EntityToken = t.String("EntityToken");
    if (const Json* entity = t.Object("Entity")) {
      ReplyMembers e(*entity, "The login reply's Entity");
      r.Entity.Id = e.String("Id");
      r.Entity.Type = e.String("Type");
      // Faults climb from Entity to EntityToken to the login reply, so the single check of `m` at
      // the end covers all three levels.
      t.Fail(e.Fault());
    }
    m.Fail(t.Fault());
  }
  if (const Json* info = m.Object("InfoResultPayload")) r.InfoResultPayload = *info;
  // A member can be present with the right type and still be an empty text; without an id and a
  // ticket the login counts as failed.
  if (m.Ok() && (r.PlayerId.empty() || r.SessionTicket.empty())) m.Fail("The login reply has no player or session");
  fault = m.Fault();
  if (!fault.empty()) return std::nullopt;
  return r;
}

std::string ReadData(const Json& data, std::map<std::string, UserDataRecord>& out) {
  ReplyMembers m(data, "The player data reply");
  if (const Json* d = m.Object("Data")) {
    for (const auto& [key, value] : d->items()) {
      ReplyMembers record(value, "The player data reply's record `" + key + "`");
      UserDataRecord r{record.String("Value"), record.String("LastUpdated")};
      // Stops at the first faulty record; the records read before it stay in `out`.
      if (!record.Ok()) return record.Fault();
      out[key] = std::move(r);
    }
  }
  return m.Fault();
}

std::string ReadScript(const Json& data, ExecuteScriptResult& r) {
  ReplyMembers m(data, "The script reply");
  r.FunctionName = m.String("FunctionName");
  // The function's result may be any JSON type, so it is copied as it stands and its shape is left
  // to the caller to check.
  if (auto f = data.find("FunctionResult"); m.Ok() && f != data.end()) r.FunctionResult = *f;
  if (const Json* logs = m.Array("Logs")) {
    for (const auto& line : *logs) {
      ReplyMembers l(line, "The script reply's log line");
      r.LogMessages.push_back(l.String("Message"));
      m.Fail(l.Fault());
    }
  }
  if (const Json* e = m.Object("Error")) {
    ReplyMembers em(*e, "The script reply's Error");
    r.Error = ScriptError{em.String("Error"), em.String("Message"), em.String("StackTrace")};
    m.Fail(em.Fault());
  }
  return m.Fault();
}

std::string ReadTitleData(const Json& data, std::map<std::string, std::string>& out) {
  ReplyMembers m(data, "The title data reply");
  if (const Json* d = m.Object("Data")) {
    for (const auto& [key, value] : d->items()) {
      // Values must already be texts: "5" is taken, the number 5 is a fault, and entries copied
      // before it stay in `out`.
      if (!value.is_string()) return "The title data reply has `" + key + "` that is not a text";
      out[key] = value.get<std::string>();
    }
  }
  return m.Fault();
}

}  // namespace Backend::Replies
