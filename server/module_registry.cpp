// What modules register with the running server: functions, client requests
// and plain routes, each under one name.
#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "server/local_server_impl.h"

namespace Server {

// An empty name or an empty handler is dropped without a log line, so a bad registration shows
// only as a function that cannot be found.
void LocalServer::Impl::AddFunction(std::string name, FunctionHandler handler, Access access) {
  if (name.empty() || !handler) return;
  // Checked before the emplace, which would keep the first entry too but report nothing.
  if (functions.count(name)) {
    Engine::Log::ErrorF("Server: function {} registered twice; the first stays", name);
    return;
  }
  functions.emplace(std::move(name), FunctionEntry{std::move(handler), access});
}

void LocalServer::Impl::AddClientRequest(std::string name, ClientHandler handler, Access access) {
  if (name.empty() || !handler) return;
  if (clientRequests.count(name)) {
    Engine::Log::ErrorF("Server: client request {} registered twice; the first stays", name);
    return;
  }
  clientRequests.emplace(std::move(name), ClientEntry{std::move(handler), access});
}

// Routes are kept in registration order and, unlike the two name tables, are not checked for
// duplicates. The method is stored in upper case: "get" becomes "GET".
void LocalServer::Impl::AddRoute(std::string method, std::string pathPrefix, RouteHandler handler) {
  if (!handler || pathPrefix.empty() || pathPrefix[0] != '/') return;
  std::transform(method.begin(), method.end(), method.begin(), [](unsigned char c) { return std::toupper(c); });
  routes.push_back({std::move(method), std::move(pathPrefix), std::move(handler)});
}

void LocalServer::Impl::RegisterBuiltIns() {
  // The handler captures this, so the entry must not be called after the Impl is gone.
  AddClientRequest("ExecuteCloudScript",
                   [this](RequestContext& ctx, const Json& body) { return ExecuteScript(ctx, body, false); },
                   Access::Player);
}

}  // namespace Server
