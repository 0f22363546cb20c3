#pragma once
// The local backend: an HTTP server on loopback over one SQLite database,
// running the modules of server/module_list.cpp (plus any a test adds).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/server_module.h"

namespace Server {

class LocalServer {
 public:
  LocalServer();
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Opens the database, runs the migrations, registers the listed modules and
  // `extraModules`, and starts listening on a background thread. False (with
  // a logged reason) when any step fails; nothing is left running then.
  bool Start(ServerSettings settings, std::vector<std::unique_ptr<ServerModule>> extraModules = {});
  // Stops listening and waits for requests in flight. Safe to call twice.
  void Stop();

  bool IsRunning() const;
  int Port() const;
  std::string BaseUrl() const;      // "http://127.0.0.1:<port>"
  std::string FunctionUrl() const;  // BaseUrl() + "/api": the function host address
  const ServerSettings& Settings() const;

  // Runs `work` inside one transaction under the server's database lock;
  // commits when it returns true. For tools and tests (tags, title data).
  bool RunInTransaction(const std::function<bool(Engine::Sql::Database&)>& work);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Server
