// Server functions, reached two ways: the function host (POST /api/<name>,
// the argument record percent-escaped) and server scripts (a client request
// or an entity's ExecuteFunction naming the function).
#include "backend/call_layer/percent_escape.h"
#include "backend/wire/client_wire.h"
#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "server/core/outside_json.h"
#include "server/local_server_impl.h"

namespace Server {

using Backend::BackendErrorCode;

// Builds the key a function runs under when called through the function host: "Foo" gives
// "function:Foo".
std::string LocalServer::Impl::ScriptKey(std::string_view function) { return "function:" + std::string(function); }

// Refusals come in a fixed order: a bad body gives 400, an unknown function 404, a missing or
// invalid ticket 401. Only then does the handler run, inside RunRequest, which supplies the
// database it works on.
JsonReply LocalServer::Impl::HandleFunctionHost(const std::string& name, const std::string& text) {
  auto unescaped = Backend::PercentUnescape(text);
  Json args;
  // Text that cannot be unescaped is never parsed and counts as malformed. Excess depth is kept
  // apart so that it gets its own message.
  const OutsideJson parsed = unescaped ? ParseOutsideJson(*unescaped, args) : OutsideJson::Malformed;
  if (parsed == OutsideJson::TooDeep) return FunctionReply(400, FunctionResult::Error(std::string(kTooDeepMessage)));
  if (parsed != OutsideJson::Ok || !args.is_object()) {
    return FunctionReply(400, FunctionResult::Error("Malformed request body"));
  }
  auto found = functions.find(name);
  if (found == functions.end()) return FunctionReply(404, FunctionResult::Error("Unknown function: " + name));
  std::string ticket;
  // A ticket that is absent or not a text stays empty here; it matters only for functions that
  // require a player.
  if (auto it = args.find("SessionTicket"); it != args.end() && it->is_string()) ticket = it->get<std::string>();
  const int64_t now = Now();
  std::string playerId;
  // Functions with any other access run with an empty player id, so their handlers cannot count on
  // ctx.PlayerId.
  if (found->second.Who == Access::Player) {
    auto player = Authenticate(ticket, TokenKind::Session, now);
    if (!player) {
      return FunctionReply(401, FunctionResult::Error("Not authenticated: a valid session ticket is required"));
    }
    playerId = *player;
  }
  FunctionResult result;
  // The handler's verdict goes back to RunRequest, while its full answer is kept outside the
  // lambda for the reply.
  const bool stored = RunRequest(ScriptKey(name), [&](Engine::Sql::Database& db) {
    result = RunFunction(found->second, playerId, db, args, now);
    return result.Success;
  });
  // A false return replaces whatever the handler answered, so success is not reported for work
  // RunRequest did not carry through.
  if (!stored) result = FunctionResult::InternalError();
  // A function that refuses for its own reasons still answers 200 with the error inside the
  // result; only an internal failure gives 500.
  const int status = result.FailedInternally() ? 500 : 200;
  return FunctionReply(status, std::move(result));
}

// Turns anything a handler throws into an internal error, so both callers can finish their
// transaction or savepoint normally. The exception's text goes to the log, not to the client.
FunctionResult LocalServer::Impl::RunFunction(const FunctionEntry& entry, const std::string& playerId,
                                              Engine::Sql::Database& db, const Json& args, int64_t now) {
  RequestContext ctx{playerId, db, settings, now};
  try {
    return entry.Handler(ctx, args);
  } catch (const std::exception& e) {
    Engine::Log::ErrorF("Server: function threw: {}", e.what());
  } catch (...) {
    Engine::Log::Error("Server: function threw");
  }
  return FunctionResult::InternalError();
}

ClientResult LocalServer::Impl::ExecuteScript(RequestContext& ctx, const Json& body, bool entity) {
  auto nameIt = body.find("FunctionName");
  if (nameIt == body.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
    return ClientError(BackendErrorCode::InvalidParams, "InvalidParams", "FunctionName is required");
  }
  const std::string name = nameIt->get<std::string>();
  // args points either at this shared empty object or into body, so nothing is copied. It is
  // static, and body must outlive the call.
  static const Json kNoArguments = Json::object();
  const Json* args = &kNoArguments;
  if (auto it = body.find("FunctionParameter"); it != body.end() && !it->is_null()) {
    if (!it->is_object()) {
      return ClientError(BackendErrorCode::InvalidParams, "InvalidParams", "FunctionParameter must be an object");
    }
    args = &*it;
  }
  Json data{{"FunctionName", name}, {"Revision", 1}, {"Logs", Json::array()}};
  auto found = functions.find(name);
  // An unknown function is a successful request whose data carries the error, so clients must look
  // at "Error" and not only at the outcome of the call.
  if (found == functions.end()) {
    data["FunctionResult"] = nullptr;
    data["Error"] =
        Engine::Fields::ToJson(Backend::ScriptError{"CloudScriptNotFound", "No function named " + name + " was found", ""});
    return ClientResult::Success(std::move(data));
  }
  // A savepoint, so a refused function leaves nothing behind while the
  // request (which answers the refusal) still commits.
  RunKept(ctx.Db, "SAVEPOINT script");
  FunctionResult result = RunFunction(found->second, ctx.PlayerId, ctx.Db, *args, ctx.NowMs);
  if (!result.Success) RunKept(ctx.Db, "ROLLBACK TO script");
  // ROLLBACK TO undoes the changes but leaves the savepoint open, so the release is needed on both
  // paths.
  RunKept(ctx.Db, "RELEASE script");
  // Only internal failures fill "Error" and null the result. A function that refuses by its own
  // rules reports that inside "FunctionResult", as a success does.
  if (result.FailedInternally()) {
    data["FunctionResult"] = nullptr;
    data["Error"] = Engine::Fields::ToJson(Backend::ScriptError{"ScriptError", result.ErrorString, ""});
  } else {
    data["FunctionResult"] = EnvelopeJson(std::move(result));
  }
  // The two kinds of caller expect the time under different names and units. Both values are
  // constants, not measurements.
  if (entity) data["ExecutionTimeMilliseconds"] = 0;
  else data["ExecutionTimeSeconds"] = 0.0;
  return ClientResult::Success(std::move(data));
}

// The token is checked before the body's entity is looked at, and the script runs as the player
// the token belongs to.
JsonReply LocalServer::Impl::HandleEntityScript(const httplib::Request& req, const std::string& text) {
  Json body;
  JsonReply refusal;
  if (!ReadClientBody(text, body, refusal)) return refusal;
  const int64_t now = Now();
  auto player = Authenticate(req.get_header_value("X-EntityToken"), TokenKind::Entity, now);
  if (!player) {
    return ClientReply(ClientError(BackendErrorCode::NotAuthenticated, "NotAuthenticated", "A valid entity token is required"));
  }
  // The entity named in the body must be the token's own.
  if (auto e = body.find("Entity"); e != body.end() && e->is_object()) {
    // Leaving out the entity or its Id is accepted, since the token already names the player. An
    // Id that is present must be a text equal to that player's id; a number is refused.
    auto id = e->find("Id");
    if (id != e->end() && (!id->is_string() || id->get<std::string>() != *player)) {
      return ClientReply(ClientError(BackendErrorCode::NotAuthenticated, "NotAuthenticated",
                                     "The entity does not belong to this token"));
    }
  }
  // The same `now` that judged the token is passed on, so the expiry check and the work agree on
  // the time.
  return ClientReply(RunClientWork(ClientKey("ExecuteCloudScript", body), *player, now,
                                   [&](RequestContext& ctx) { return ExecuteScript(ctx, body, true); }));
}

}  // namespace Server
