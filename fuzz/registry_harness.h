#pragma once
// The server's modules, registered into a registry of our own, over the
// schema and player of a real in-memory server: fuzz targets call a
// function, a client request or a plain route by name, exactly as the server
// would, without the HTTP around it. Each call runs in a transaction that is
// rolled back, so inputs do not build on each other.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/local_server.h"
#include "server/server_module.h"

namespace FuzzSupport {

class RegistryHarness : public Server::ModuleRegistry {
 public:
  // One per process, made on first use; aborts when the server cannot start.
  static RegistryHarness& Get();

  // "Function/<name>" and "Client/<name>" for everything registered.
  const std::vector<std::string>& Names() const { return names_; }
  // Runs `name` for the fuzz player with `body`; `reply` is the JSON the
  // server would send. False when no such name is registered.
  bool Call(const std::string& name, const Server::Json& body, std::string& reply);
  // The plain route for `request` (the longest matching prefix); false when none matches.
  bool Route(const Server::HttpRequest& request, Server::HttpResponse& response);
  const Server::ServerSettings& Settings() const { return server_.Settings(); }

  void AddFunction(std::string name, Server::FunctionHandler handler, Server::Access access) override;
  void AddClientRequest(std::string name, Server::ClientHandler handler, Server::Access access) override;
  void AddRoute(std::string method, std::string pathPrefix, Server::RouteHandler handler) override;

 private:
  RegistryHarness();

  struct RouteEntry {
    std::string Method, Prefix;
    Server::RouteHandler Handler;
  };

  Server::LocalServer server_;
  std::vector<std::unique_ptr<Server::ServerModule>> modules_;
  std::map<std::string, Server::FunctionHandler> functions_;
  std::map<std::string, Server::ClientHandler> clients_;
  std::vector<RouteEntry> routes_;
  std::vector<std::string> names_;
  std::string playerId_;
};

}  // namespace FuzzSupport
