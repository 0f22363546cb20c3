#pragma once
// How a piece of the local backend plugs into it.
//
// Adding a module:
//   1. Derive from Server::ServerModule (one header/source pair under server/,
//      e.g. server/catalog/catalog_module.{h,cpp}).
//   2. Name() returns a short unique name ("catalog"); it keys the module's
//      schema version in the database.
//   3. Migrations() lists the module's schema steps, versions 1, 2, 3, ... in
//      order. A step, once shipped, never changes: add a new one instead.
//   4. Register() adds the module's server functions, client requests and
//      plain HTTP routes to the registry.
//   5. List the module in server/module_list.cpp (CreateServerModules); the
//      server starts exactly the modules listed there, in that order.
//
// Helpers for handlers: a player's data and read-only data in
// server/core/player_store.h (tables of the "accounts" module, which starts
// first); title data and profile tags in server/accounts/accounts_module.h.
// Tests start a server with extra modules: LocalServer::Start(settings, {...}).
//
// Handlers run on the server's worker threads, several at once. A function or
// client request runs inside the request's one SQLite transaction: returning
// an error (or throwing) rolls back everything it wrote, so a failed request
// never leaves a partial write. Handlers use only bound parameters
// (Statement::Bind), never text pasted into SQL.
//
// How requests share the database (server/core/database_pool.h): a request
// first runs on a read-only connection, in parallel with others. If it tries
// to write there, its attempt is dropped and it runs again from the start on
// the one writer, inside a group of requests committed together; its reply
// goes out only after that commit. A request that wrote on each of its last
// few runs goes straight to the writer (one in 64 still tries a reader, so a
// request that writes only now and then, like a new player's first fetch,
// goes back to the readers). So a handler:
//   - may run twice: keep side effects outside the database (caches, logs of
//     what was granted) until its writes are done, or make them repeatable;
//   - guards any state of its own (members, statics) with a lock;
//   - never begins or commits a transaction itself (savepoints are fine).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/sqlite_db.h"
#include "engine/fields/json_fields.h"

namespace Server {

using Json = nlohmann::json;

inline constexpr std::string_view kDefaultSignInSecret = "vidhouse-local-sign-in";

// The server's options (command line or the in-process start).
struct ServerSettings {
  std::string ListenAddress = "127.0.0.1";  // loopback only; anything else is refused
  int Port = 0;                             // 0 = a free port
  std::string DatabasePath;                 // empty = in memory
  std::string ContentFolder;                // served by the content module
  std::string ConfigFolder;                 // configuration tables and title data
  std::string TitleId = "VIDHOUSE";
  int64_t SessionLifetimeSeconds = 24 * 3600;
  size_t MaxBodyBytes = 4 << 20;            // larger requests are refused unread
  int WorkerThreads = 16;                   // requests worked on at once (database readers)
  // One thread gathers every connection's requests (server/core/http_front.h);
  // RequestThreads answer the gathered ones. Each request's line, headers and
  // body must arrive within RequestReadSeconds, and a kept-alive connection
  // waits at most KeepAliveSeconds for its next request. Past MaxConnections
  // open (bounded by the open-file limit), idle ones give way to newcomers.
  int RequestThreads = 64;
  int MaxConnections = 10'000;
  double RequestReadSeconds = 10;
  double KeepAliveSeconds = 5;
  int ListenBacklog = 1024;
  // Shared with the platform sign-in stand-in, which signs its auth codes with
  // it; the environment variable VIDHOUSE_SIGN_IN_SECRET overrides both sides.
  // A server started with this default (other than the game's in-process
  // backend) says so in its log.
  std::string PlatformSignInSecret = std::string(kDefaultSignInSecret);
  // False: platform sign-in is refused while the secret is the default, whose
  // value is in the source, so anyone could sign codes for any account. The
  // standalone server (server/main.cpp) sets it false unless started with
  // --allow-default-sign-in-secret; the in-process backend and tests keep it.
  bool AllowDefaultSignInSecret = true;
  int64_t AuthCodeLifetimeSeconds = 600;
  // Shared with the platform store stand-in, which signs its receipts with
  // it; the environment variable VIDHOUSE_STORE_SECRET overrides both sides.
  std::string StoreReceiptSecret = "vidhouse-local-store";
  // A receipt older than this is refused (a purchase the game never got to
  // redeem is delivered again at its next start, well within it).
  int64_t StoreReceiptMaxAgeSeconds = 30LL * 24 * 3600;
  // Loopback has no location; profiles report this country.
  std::string DefaultCountryCode = "US";
  // True for the backend the game starts inside its own process.
  bool InProcess = false;
  // Unix milliseconds; tests replace it to age session tickets.
  std::function<int64_t()> NowMs;
  // The id of each new account; empty: random. Tests make them fixed, so a
  // draw seeded by the player (a milestone's reward) is the same on every run.
  std::function<std::string()> NewPlayerId;
};

// Who may call a function or client request.
enum class Access {
  Player,     // needs a valid session ticket; the handler acts for that player only
  Anonymous,  // no ticket (logins, the server clock); RequestContext::PlayerId is empty
};

// The signed-in player a request acts for, and where it may act.
struct RequestContext {
  std::string PlayerId;               // checked from the session ticket; never from the body
  Engine::Sql::Database& Db;          // inside the request's one transaction
  const ServerSettings& Settings;
  int64_t NowMs = 0;                  // one "now" for the whole request
};

// Why a server function failed. A refusal is the function's answer (the
// client sees its text); an internal failure is the server's own fault (a
// handler threw, its writes could not be stored): the function host answers
// it with HTTP 500 and a server script as a "ScriptError".
enum class FailureKind { Refused, Internal };

// The reply envelope of a server function: Success, ErrorString,
// ShouldClientReload and Payload (the JSON of the function's reply record).
struct FunctionResult {
  bool Success = true;
  std::string ErrorString;
  bool ShouldClientReload = false;
  Json Payload = Json::object();
  // Set instead of Payload by functions whose replies are long (a whole
  // inventory): the payload already written as JSON, sent as it is.
  std::string PayloadText;
  FailureKind Failure = FailureKind::Refused;  // when !Success; never sent

  static FunctionResult Ok(Json payload = Json::object()) {
    FunctionResult r;
    r.Payload = std::move(payload);
    return r;
  }
  static FunctionResult OkText(std::string payloadJson) {
    FunctionResult r;
    r.Payload = nullptr;
    r.PayloadText = std::move(payloadJson);
    return r;
  }
  // A refusal: the transaction is rolled back and the client sees the text.
  static FunctionResult Error(std::string message, bool shouldClientReload = false) {
    FunctionResult r;
    r.Success = false;
    r.ErrorString = std::move(message);
    r.ShouldClientReload = shouldClientReload;
    r.Payload = nullptr;
    return r;
  }
  // The server's own failure, answered as "Internal server error".
  static FunctionResult InternalError() {
    FunctionResult r = Error("Internal server error");
    r.Failure = FailureKind::Internal;
    return r;
  }
  bool FailedInternally() const { return !Success && Failure == FailureKind::Internal; }
};

// `args` is the argument record as sent (it carries DefaultParameters).
using FunctionHandler = std::function<FunctionResult(RequestContext& ctx, const Json& args)>;

// The outcome of a client request (the hosted backend's client calls, e.g.
// "GetStoreItems"): Data on success, else an error code and message.
struct ClientResult {
  bool Ok = true;
  Json Data = Json::object();
  // Set instead of Data by handlers whose replies are mostly long texts (the
  // player's stored data): the data already written as JSON, sent as it is.
  std::string DataText;
  int ErrorCode = 0;      // e.g. 1000 invalid params, 1001 not found, see backend_errors.h
  std::string Error;      // short name, e.g. "InvalidParams"
  std::string ErrorMessage;

  static ClientResult Success(Json data = Json::object()) {
    ClientResult r;
    r.Data = std::move(data);
    return r;
  }
  static ClientResult SuccessText(std::string dataJson) {
    ClientResult r;
    r.Data = nullptr;
    r.DataText = std::move(dataJson);
    return r;
  }
  static ClientResult Failure(int code, std::string error, std::string message) {
    ClientResult r;
    r.Ok = false;
    r.Data = nullptr;
    r.ErrorCode = code;
    r.Error = std::move(error);
    r.ErrorMessage = std::move(message);
    return r;
  }
};

using ClientHandler = std::function<ClientResult(RequestContext& ctx, const Json& request)>;

// Plain HTTP for routes that are not player requests (content packages).
struct HttpRequest {
  std::string Method;  // "GET", "POST", ...
  std::string Path;    // decoded path, without the query
  std::multimap<std::string, std::string> Query;
  std::multimap<std::string, std::string> Headers;  // names as sent; look up with Header()
  std::string Body;

  std::string Header(std::string_view name) const;      // case-insensitive, "" when absent
  std::string QueryValue(std::string_view name) const;  // "" when absent
};

struct HttpResponse {
  int Status = 200;
  std::string ContentType = "application/octet-stream";
  std::string Body;
  std::multimap<std::string, std::string> Headers;
};

// Server functions reach the function host at POST /api/<function>, with the
// argument record percent-escaped in the body and the session ticket in its
// member "SessionTicket"; the reply body is a JSON string holding the envelope.
// Client requests are POST /Client/<name> with the ticket in the header
// "X-Authorization"; replies are {"code","status","data"} or
// {"code","status","error","errorCode","errorMessage"} (codes: backend/backend_errors.h).

// Plain routes get the settings and, when they need storage, a transaction.
struct RouteContext {
  const ServerSettings& Settings;
  // Runs `work` inside one transaction; commits when it returns true.
  std::function<bool(const std::function<bool(Engine::Sql::Database&)>& work)> RunInTransaction;
};

using RouteHandler = std::function<void(RouteContext& ctx, const HttpRequest& request, HttpResponse& response)>;

// One schema step. `Sql` runs first (it may hold several statements), then
// `Apply` when set; both inside one transaction with the version bump.
struct Migration {
  int Version = 0;
  std::string Sql;
  std::function<bool(Engine::Sql::Database&)> Apply;
};

class ModuleRegistry {
 public:
  virtual ~ModuleRegistry() = default;

  // A server function by name, reached both through the function host
  // (POST /<function>) and through the client's server-script requests.
  // Registering a name twice is a start-up error (logged; the first stays).
  virtual void AddFunction(std::string name, FunctionHandler handler, Access access = Access::Player) = 0;

  // A client request by name, answered at POST /Client/<name> for a signed-in player.
  virtual void AddClientRequest(std::string name, ClientHandler handler, Access access = Access::Player) = 0;

  // A plain route for `method` and every path starting with `pathPrefix`
  // (the longest matching prefix wins). No session ticket is checked.
  virtual void AddRoute(std::string method, std::string pathPrefix, RouteHandler handler) = 0;

  // Typed form: reads Args (a VH_FIELDS record, missing members keep their
  // defaults) and writes the reply record as the payload.
  template <class Args, class Reply>
  void AddTypedFunction(std::string name, std::function<bool(RequestContext&, const Args&, Reply&, FunctionResult&)> handler,
                        Access access = Access::Player) {
    AddFunction(std::move(name), [handler = std::move(handler)](RequestContext& ctx, const Json& json) {
      Args args;
      Engine::Fields::ReadContext read;
      read.What = "server function arguments";
      Engine::Fields::FromJson(json, args, read);
      if (read.Errors > 0) return FunctionResult::Error("Invalid arguments");
      Reply reply;
      FunctionResult result;
      if (!handler(ctx, args, reply, result)) {
        if (result.Success) result = FunctionResult::Error("Request failed");
        return result;
      }
      result.Payload = Engine::Fields::ToJson(reply);
      return result;
    }, access);
  }
};

class ServerModule {
 public:
  virtual ~ServerModule() = default;
  virtual std::string_view Name() const = 0;
  virtual std::vector<Migration> Migrations() const { return {}; }
  virtual void Register(ModuleRegistry& registry) = 0;
};

// server/module_list.cpp: every module the server runs, in start order.
std::vector<std::unique_ptr<ServerModule>> CreateServerModules();

}  // namespace Server
