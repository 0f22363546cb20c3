// Client requests: POST /Client/<name>, a JSON object in, {"code","data",
// "status"} or an error body out.
#include "engine/core/log.h"
#include "server/local_server_impl.h"

namespace Server {

using Backend::BackendErrorCode;

// Cloud scripts are keyed by the function they call, not by the one request name they share; a
// missing or non-text FunctionName gives the key of an empty name.
std::string LocalServer::Impl::ClientKey(std::string_view name, const Json& body) {
  if (name == "ExecuteCloudScript") {
    auto fn = body.find("FunctionName");
    return ScriptKey(fn != body.end() && fn->is_string() ? fn->get_ref<const std::string&>() : "");
  }
  return "client:" + std::string(name);
}

JsonReply LocalServer::Impl::HandleClient(const std::string& name, const httplib::Request& req, const std::string& text) {
  Json body = Json::object();
  JsonReply refusal;
  // An empty body skips parsing and stays an empty object, so handlers can look up members without
  // a check.
  if (!text.empty() && !ReadClientBody(text, body, refusal)) return refusal;
  auto found = clientRequests.find(name);
  if (found == clientRequests.end()) {
    return ClientReply(ClientError(BackendErrorCode::UnknownRequest, "UnknownRequest", "Unknown request: " + name));
  }
  const int64_t now = Now();
  std::string playerId;
  // For other access kinds the ticket is not looked at and playerId stays empty.
  if (found->second.Who == Access::Player) {
    auto player = Authenticate(req.get_header_value("X-Authorization"), TokenKind::Session, now);
    if (!player) {
      return ClientReply(
          ClientError(BackendErrorCode::NotAuthenticated, "NotAuthenticated", "A valid session ticket is required"));
    }
    playerId = *player;
  }
  const ClientHandler& handler = found->second.Handler;
  // Exceptions are caught inside the work, so a throwing handler still yields an ordinary error
  // result; the details go to the log and the client sees only a general message.
  return ClientReply(RunClientWork(ClientKey(name, body), playerId, now, [&](RequestContext& ctx) {
    try {
      return handler(ctx, body);
    } catch (const std::exception& e) {
      Engine::Log::ErrorF("Server: client request {} threw: {}", name, e.what());
      return ClientError(BackendErrorCode::InternalError, "InternalError", "Internal server error");
    }
  }));
}

}  // namespace Server
