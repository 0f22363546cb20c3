#pragma once
// What LocalServer keeps while it runs, shared by the files that serve it:
//   local_server.cpp      start and stop, the server's own tables
//   module_registry.cpp   what modules register (ModuleRegistry)
//   request_runner.cpp    authentication, the reader-then-writer retry
//   function_host.cpp     server functions: the function host and scripts
//   client_requests.cpp   client requests
//   http_wiring.cpp       the HTTP routes, plain routes, library refusals
// Private to server/: nothing outside includes it.
#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/core/database_pool.h"
#include "server/core/error_replies.h"
#include "server/core/http_front.h"
#include "server/core/session_cache.h"
#include "server/core/session_store.h"
#include "server/local_server.h"

namespace Server {

struct LocalServer::Impl final : ModuleRegistry {
  struct FunctionEntry {
    FunctionHandler Handler;
    Access Who;
  };
  struct ClientEntry {
    ClientHandler Handler;
    Access Who;
  };
  struct RouteEntry {
    std::string Method;
    std::string Prefix;
    RouteHandler Handler;
  };
  // A client request's work inside its transaction: the context is the
  // authenticated player's.
  using ClientWork = std::function<ClientResult(RequestContext&)>;

  ServerSettings settings;
  // Readers in parallel, one writer with group commit (server/core/database_pool.h).
  DatabasePool pool;
  SessionCache sessions;
  // Routes (by key) seen trying to write. One that wrote on each of its
  // last kWriterStreak runs skips the readers, but one call in
  // kWriterRecheck still tries a reader first, so a route that writes only
  // now and then (a new player's first fetch) goes back to the readers.
  // Read by every request, added to once per route: readers share the lock.
  struct WriterHistory {
    std::atomic<int> WritesInARow{0};
    std::atomic<uint32_t> Calls{0};
  };
  static constexpr int kWriterStreak = 4;
  static constexpr uint32_t kWriterRecheck = 64;
  std::shared_mutex writersMutex;
  std::map<std::string, std::unique_ptr<WriterHistory>, std::less<>> writers;
  std::vector<std::unique_ptr<ServerModule>> modules;
  std::map<std::string, FunctionEntry, std::less<>> functions;
  std::map<std::string, ClientEntry, std::less<>> clientRequests;
  std::vector<RouteEntry> routes;
  std::unique_ptr<HttpFront> http;
  std::thread thread;
  std::atomic<bool> running{false};
  int port = 0;
  int64_t lastPurgeMs = 0;  // writer thread only

  // --- ModuleRegistry (module_registry.cpp) -----------------------------------
  void AddFunction(std::string name, FunctionHandler handler, Access access) override;
  void AddClientRequest(std::string name, ClientHandler handler, Access access) override;
  void AddRoute(std::string method, std::string pathPrefix, RouteHandler handler) override;
  // The requests the server itself answers ("ExecuteCloudScript").
  void RegisterBuiltIns();

  // --- Running requests (request_runner.cpp) ----------------------------------
  int64_t Now() const;
  // Inside a write group, now and then: expired sessions and used sign-in
  // codes are swept, not only refused.
  void Maintenance(Engine::Sql::Database& db);
  // After each write group: tokens the group replaced or revoked leave the cache.
  void AfterGroup(bool committed);
  // The player a token belongs to: from memory when seen before, else from
  // the database (and remembered).
  std::optional<std::string> Authenticate(std::string_view token, TokenKind kind, int64_t now);
  // The route's history; null while it has never tried to write.
  WriterHistory* FindWriter(std::string_view key);
  WriterHistory& AddWriter(std::string_view key);
  // Runs one request's work in one transaction. `work(db)` returns whether
  // its writes are to be kept. A request runs on a reader first, unless its
  // route writes every time; if it tries to write there, it runs again (from
  // scratch) through the writer. False when its writes were to be kept but
  // could not be committed.
  bool RunRequest(std::string_view routeKey, const std::function<bool(Engine::Sql::Database&)>& work);
  // For tools, tests and routes: always through the writer.
  bool InTransaction(const std::function<bool(Engine::Sql::Database&)>& work);
  // A client request's work for `playerId`, in one transaction; a success
  // whose writes could not be stored becomes an internal error.
  ClientResult RunClientWork(std::string_view routeKey, const std::string& playerId, int64_t now,
                             const ClientWork& work);

  // --- Server functions (function_host.cpp) -----------------------------------
  // POST /api/<function>; body: the percent-escaped argument record.
  JsonReply HandleFunctionHost(const std::string& name, const std::string& text);
  // POST /CloudScript/ExecuteFunction, for an entity: its token in "X-EntityToken".
  JsonReply HandleEntityScript(const httplib::Request& req, const std::string& text);
  // Inside the request's transaction. A throwing handler is answered as an
  // internal error (and its writes are rolled back by the caller).
  FunctionResult RunFunction(const FunctionEntry& entry, const std::string& playerId, Engine::Sql::Database& db,
                             const Json& args, int64_t now);
  // Server scripts run for the player: the same functions as the host, with
  // the envelope in FunctionResult. A refusal keeps the request itself a success.
  ClientResult ExecuteScript(RequestContext& ctx, const Json& body, bool entity);
  // Server functions are one route whichever way they are reached.
  static std::string ScriptKey(std::string_view function);

  // --- Client requests (client_requests.cpp) ----------------------------------
  // POST /Client/<name>; the session ticket in "X-Authorization".
  JsonReply HandleClient(const std::string& name, const httplib::Request& req, const std::string& text);
  // A script call is the route of the function it runs.
  static std::string ClientKey(std::string_view name, const Json& body);

  // --- HTTP (http_wiring.cpp) -------------------------------------------------
  // A plain route's answer; false when no route matches.
  bool HandleRoute(const httplib::Request& req, const std::string& body, httplib::Response& res);
  void InstallHandlers();
};

}  // namespace Server
