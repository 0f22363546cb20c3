/*
 * Runs the local HTTP backend: it finds a request's handler, runs it with the database and writes
 * the reply. Impl is both the registry that modules fill and the host that serves them; its
 * handler tables are filled before the listen thread exists and read without a lock afterwards.
 * Functions and client requests pass Authenticate where a player is needed, then RunRequest, which
 * tries a reading connection before the writer. Start goes in order through schema, registration,
 * readers, pool and socket; Stop ends the listening before the pool.
 */
#include "server/local_server.h"

#include <httplib.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <thread>

#include "backend/backend_errors.h"
#include "backend/call_layer/percent_escape.h"
#include "backend/wire/client_wire.h"
#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "server/core/http_front.h"
#include "server/core/outside_json.h"
#include "server/core/reply_json.h"
#include "server/listen_address.h"
#include "server/core/database_pool.h"
#include "server/core/schema.h"
#include "server/core/session_cache.h"
#include "server/core/session_store.h"

namespace Server {
namespace {

using Backend::BackendErrorCode;

int64_t SystemNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}


// The server's own tables (the modules bring theirs).
std::vector<Migration> CoreMigrations() {
  // Version 2 alters the table that version 1 creates, so their order matters. Its default gives
  // the rows from before it an empty device.
  return {
      {1,
       "CREATE TABLE sessions ("
       "  token_hash TEXT PRIMARY KEY,"
       "  kind INTEGER NOT NULL,"
       "  player_id TEXT NOT NULL,"
       "  expires_ms INTEGER NOT NULL);"
       "CREATE INDEX sessions_expiry ON sessions (expires_ms);",
       nullptr},
      // Sessions belong to a device (the login's kind and identity), so a new
      // login there replaces the old session instead of adding one.
      {2,
       "ALTER TABLE sessions ADD COLUMN device TEXT NOT NULL DEFAULT '';"
       "CREATE INDEX sessions_player_device ON sessions (player_id, device);",
       nullptr},
  };
}

// Takes the result: its payload (often the largest part) moves into the envelope.
Json EnvelopeJson(FunctionResult r) {
  // A failed result sends a null Payload even if the handler had filled one in.
  return Json{{"Success", r.Success},
              {"ErrorString", std::move(r.ErrorString)},
              {"ShouldClientReload", r.ShouldClientReload},
              {"Payload", r.Success ? std::move(r.Payload) : Json(nullptr)}};
}

// Moves a written JSON body into the reply (set_content would copy it).
void SetJsonBody(httplib::Response& res, std::string body) {
  res.body = std::move(body);
  // set_header adds a header and doesn't replace one, so an earlier Content-Type has to go first
  // or the reply would carry two.
  const auto types = res.headers.equal_range("Content-Type");
  res.headers.erase(types.first, types.second);
  res.set_header("Content-Type", "application/json");
}

// The function host answers a JSON string whose text is the envelope's JSON.
void WriteFunctionReply(httplib::Response& res, int status, FunctionResult result) {
  res.status = status;
  std::string body;
  // The envelope is encoded twice: {"Success":true} goes out as "{\"Success\":true}", so the
  // receiver parses a string first and then its text.
  AppendJsonString(body, ReplyJson(EnvelopeJson(std::move(result))));
  SetJsonBody(res, std::move(body));
}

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
    // Codes not listed fall back by class: 418 gives BadRequest, 502 InternalServerError.
    default: return status >= 400 && status < 500 ? "BadRequest" : "InternalServerError";
  }
}

struct ErrorName {
  std::string Error;
  int Code = 0;
  std::string Message;
};

// A request's path as a reply may quote it: printable ASCII only (anything
// else becomes '?'), so the reply is valid JSON whatever bytes the path held.
std::string QuotablePath(std::string_view path) {
  constexpr size_t kMax = 256;
  std::string out;
  // The 3 leaves room for the dots: a path of 300 bytes gives 256 characters and "...", 259 in
  // all.
  out.reserve(std::min(path.size(), kMax) + 3);
  for (unsigned char c : path.substr(0, kMax)) out.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?');
  if (path.size() > kMax) out += "...";
  return out;
}

// What the library refused, in words: the status alone says too little.
ErrorName ErrorNameFor(int status, const httplib::Request& req, size_t maxBody) {
  const int invalid = static_cast<int>(BackendErrorCode::InvalidParams);
  switch (status) {
    case 404: return {"NotFound", static_cast<int>(BackendErrorCode::UnknownRequest), "No such path: " + QuotablePath(req.path)};
    case 413:
      return {"RequestTooLarge", static_cast<int>(BackendErrorCode::RequestTooLarge),
              fmt::format("The request body is larger than {} bytes", maxBody)};
    case 414:
      return {"RequestTooLarge", static_cast<int>(BackendErrorCode::RequestTooLarge),
              "The request line is longer than 8192 bytes (path and query together)"};
    case 431:
      return {"RequestTooLarge", static_cast<int>(BackendErrorCode::RequestTooLarge), "The request headers are too large"};
    case 416: return {"InvalidParams", invalid, "The requested range is not within the file"};
    case 405: return {"InvalidParams", invalid, "This method is not served here"};
    case 400: return {"InvalidParams", invalid, "The request is not well-formed HTTP"};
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

// Maps a backend error code to the HTTP status of the reply. Codes without a case get 400, so a
// new code needs a line here only when it stands for something else.
int HttpStatusFor(int errorCode) {
  switch (static_cast<BackendErrorCode>(errorCode)) {
    case BackendErrorCode::NotAuthenticated:
    case BackendErrorCode::InvalidAuthCode: return 401;
    case BackendErrorCode::LinkedAccountAlreadyClaimed: return 409;
    case BackendErrorCode::RequestTooLarge: return 413;
    case BackendErrorCode::UnknownRequest:
    case BackendErrorCode::UnknownFunction: return 404;
    case BackendErrorCode::InternalError: return 500;
    default: return 400;
  }
}

void WriteClientReply(httplib::Response& res, const ClientResult& r) {
  if (r.Ok) {
    // {"code","data","status"}, written around the data without copying it.
    std::string text = R"({"code":200,"data":)";
    // DataText wins over Data and is copied in as it stands, so it has to be complete JSON
    // already. With neither, the reply is {"code":200,"data":{},"status":"OK"}.
    if (!r.DataText.empty()) text += r.DataText;
    else if (r.Data.is_null()) text += "{}";
    else AppendReplyJson(text, r.Data);
    text += R"(,"status":"OK"})";
    res.status = 200;
    SetJsonBody(res, std::move(text));
    return;
  }
  const int status = HttpStatusFor(r.ErrorCode);
  res.status = status;
  SetJsonBody(res, ReplyJson(Json{{"code", status},
                                  {"status", StatusText(status)},
                                  {"error", r.Error},
                                  {"errorCode", r.ErrorCode},
                                  {"errorMessage", r.ErrorMessage}}));
}

ClientResult ClientError(BackendErrorCode code, std::string name, std::string message) {
  return ClientResult::Failure(static_cast<int>(code), std::move(name), std::move(message));
}

constexpr std::string_view kTooDeepMessage = "InvalidArguments: the request is nested deeper than 256 levels";

// A client request's body: a JSON object of bounded depth, else a 400 reply.
bool ReadClientBody(const std::string& text, Json& body, httplib::Response& res) {
  // On false the reply is already written, so the caller only returns. An array or a bare number
  // is refused too, although it parses, since handlers look up members in an object.
  const OutsideJson parsed = ParseOutsideJson(text, body);
  if (parsed == OutsideJson::TooDeep) {
    WriteClientReply(res, ClientError(BackendErrorCode::InvalidParams, "InvalidArguments",
                                      "The request is nested deeper than 256 levels"));
    return false;
  }
  if (parsed != OutsideJson::Ok || !body.is_object()) {
    WriteClientReply(res, ClientError(BackendErrorCode::InvalidParams, "InvalidParams", "Malformed request body"));
    return false;
  }
  return true;
}

}  // namespace

// Everything one run of the server owns. Start replaces it whole, so no cache, handler or port
// survives from an earlier run. Threads and handlers keep references into it, so it must stay in
// place until Stop has joined the listen thread.
struct LocalServer::Impl final : ModuleRegistry {
  // Who decides whether the caller must be authenticated before Handler runs; where it isn't
  // Access::Player, the handler sees an empty player id.
  struct FunctionEntry {
    FunctionHandler Handler;
    Access Who;
  };
  struct ClientEntry {
    ClientHandler Handler;
    Access Who;
  };
  // Method is kept in upper case, Prefix starts with a slash and Handler isn't empty: AddRoute
  // sees to all three.
  struct RouteEntry {
    std::string Method;
    std::string Prefix;
    RouteHandler Handler;
  };

  ServerSettings settings;
  // Readers in parallel, one writer with group commit (server/core/database_pool.h).
  DatabasePool pool;
  SessionCache sessions;
  // Requests (by route key) seen trying to write: they skip the readers.
  // Read by every request, written once per route: readers share the lock.
  std::shared_mutex writersMutex;
  std::set<std::string, std::less<>> knownWriters;
  std::vector<std::unique_ptr<ServerModule>> modules;
  std::map<std::string, FunctionEntry, std::less<>> functions;
  std::map<std::string, ClientEntry, std::less<>> clientRequests;
  std::vector<RouteEntry> routes;
  std::unique_ptr<HttpFront> http;
  std::thread thread;
  // True from a successful bind until Stop; the exchange on it in Stop picks the one caller that
  // shuts down.
  std::atomic<bool> running{false};
  // The port really bound, which differs from settings.Port when that is 0.
  int port = 0;
  int64_t lastPurgeMs = 0;  // writer thread only

  // --- ModuleRegistry -----------------------------------------------------
  void AddFunction(std::string name, FunctionHandler handler, Access access) override {
    if (name.empty() || !handler) return;
    if (functions.count(name)) {
      Engine::Log::ErrorF("Server: function {} registered twice; the first stays", name);
      return;
    }
    functions.emplace(std::move(name), FunctionEntry{std::move(handler), access});
  }
  void AddClientRequest(std::string name, ClientHandler handler, Access access) override {
    if (name.empty() || !handler) return;
    // Built-ins register before the modules, so a module can't take over ExecuteCloudScript.
    if (clientRequests.count(name)) {
      Engine::Log::ErrorF("Server: client request {} registered twice; the first stays", name);
      return;
    }
    clientRequests.emplace(std::move(name), ClientEntry{std::move(handler), access});
  }
  void AddRoute(std::string method, std::string pathPrefix, RouteHandler handler) override {
    if (!handler || pathPrefix.empty() || pathPrefix[0] != '/') return;
    // HandleRoute compares the method exactly, so "get" has to be stored as GET.
    std::transform(method.begin(), method.end(), method.begin(), [](unsigned char c) { return std::toupper(c); });
    routes.push_back({std::move(method), std::move(pathPrefix), std::move(handler)});
  }

  // A clock given in the settings governs ticket expiry as well as the time handlers see, so the
  // two can't drift apart.
  int64_t Now() const { return settings.NowMs ? settings.NowMs() : SystemNowMs(); }

  // Inside a write group, now and then: expired sessions and used sign-in
  // codes are swept, not only refused.
  void Maintenance(Engine::Sql::Database& db) {
    const int64_t now = Now();
    // Sweeps at most once in 60 seconds, but at once if the clock went back: after a sweep at
    // 100000, 150000 is skipped, while 160000 sweeps and so does 90000. Without the second test, a
    // clock set back would stop the sweeping until it had caught up.
    if (now - lastPurgeMs < 60'000 && now >= lastPurgeMs) return;
    lastPurgeMs = now;
    PurgeExpiredTokens(db, now);
    auto codes = db.Prepare("DELETE FROM used_auth_codes WHERE expires_ms <= ?1");
    codes.Bind(1, now);
    codes.Run();
    sessions.DropExpired(now);
  }

  // After each write group: tokens the group replaced or revoked leave the cache.
  void AfterGroup(bool committed) {
    // The list is taken even after a rollback, so its hashes don't count for a later group. They
    // are used only after a commit: a revocation that was rolled back leaves the tokens valid in
    // the database, so they stay cached.
    std::vector<std::string> revoked = TakeRevokedTokenHashes();
    if (committed && !revoked.empty()) sessions.Revoke(revoked);
  }

  // The player a token belongs to: from memory when seen before, else from
  // the database (and remembered).
  std::optional<std::string> Authenticate(std::string_view token, TokenKind kind, int64_t now) {
    // Comes before the hash, so an empty token or one over 256 bytes costs neither hashing nor a
    // database read.
    if (token.empty() || token.size() > 256) return std::nullopt;
    const std::string hash = TokenHash(token);
    std::optional<SessionCache::Entry> entry = sessions.Find(hash);
    if (!entry) {
      // Must be read before the database lookup: if a revocation lands between the lookup and Put,
      // only the older generation can show that the record is out of date. Taken after the lookup,
      // it would hide that.
      const uint64_t generation = sessions.Generation();
      std::optional<TokenRecord> record;
      auto read = [&](Engine::Sql::Database& db) { record = FindToken(db, hash); };
      if (pool.HasReaders()) pool.Read(read);
      else pool.Write([&](Engine::Sql::Database& db) { read(db); return true; });
      if (!record) return std::nullopt;
      entry = SessionCache::Entry{record->PlayerId, static_cast<int>(record->Kind), record->ExpiresMs};
      sessions.Put(hash, *entry, generation);
    }
    // Checked on cached and fresh entries alike, since time passes while an entry sits in the
    // cache. A ticket that expires at 5000 is already refused at 5000. The kind test keeps an
    // entity token from serving as a session ticket, and the reverse.
    if (entry->Kind != static_cast<int>(kind) || entry->ExpiresMs <= now) return std::nullopt;
    return entry->PlayerId;
  }

  bool KnownWriter(std::string_view key) {
    std::shared_lock lock(writersMutex);
    return knownWriters.find(key) != knownWriters.end();
  }

  // Runs one request's work in one transaction. `work(db)` returns whether
  // its writes are to be kept. A request runs on a reader first, unless it is
  // known to write; if it tries to write there, it runs again (from scratch)
  // through the writer, and is remembered as a writer. False when its writes
  // were to be kept but could not be committed.
  bool RunRequest(std::string_view routeKey, const std::function<bool(Engine::Sql::Database&)>& work) {
    // `work` may run twice, so it has to overwrite what it captured and leave no lasting effect
    // outside `db`. The callers here meet this by assigning `result` anew on each run.
    if (pool.HasReaders() && !KnownWriter(routeKey)) {
      const auto outcome = pool.Read([&](Engine::Sql::Database& db) { work(db); });
      // Nothing from a reader run is kept, so hashes it marked as revoked must not reach
      // AfterGroup.
      ForgetRevokedTokenHashes();
      if (outcome == DatabasePool::ReadOutcome::Done) return true;
      // Only this outcome marks the route as a writer; any other unfinished read goes to the
      // writer this once and tries a reader again next time.
      if (outcome == DatabasePool::ReadOutcome::NeedsWriter) {
        std::unique_lock lock(writersMutex);
        knownWriters.emplace(routeKey);
      }
    }
    const auto outcome = pool.Write(work);
    // Work that asked for no commit counts as success: not kept gives true, kept and committed
    // gives true, kept but not committed gives false. So a refusal isn't mistaken for a storage
    // failure.
    return !outcome.Kept || outcome.Committed;
  }

  // For tools, tests and routes: always through the writer.
  bool InTransaction(const std::function<bool(Engine::Sql::Database&)>& work) {
    const auto outcome = pool.Write(work);
    // Stricter than RunRequest: work that returns false makes this false as well, so the caller
    // can't tell a refusal from a failed commit.
    return outcome.Kept && outcome.Committed;
  }

  // --- Function host --------------------------------------------------------
  // POST /api/<function>; body: the percent-escaped argument record.
  void HandleFunctionHost(const std::string& name, const std::string& text, httplib::Response& res) {
    auto unescaped = Backend::PercentUnescape(text);
    Json args;
    const OutsideJson parsed = unescaped ? ParseOutsideJson(*unescaped, args) : OutsideJson::Malformed;
    if (parsed == OutsideJson::TooDeep) {
      WriteFunctionReply(res, 400, FunctionResult::Error(std::string(kTooDeepMessage)));
      return;
    }
    if (parsed != OutsideJson::Ok || !args.is_object()) {
      WriteFunctionReply(res, 400, FunctionResult::Error("Malformed request body"));
      return;
    }
    // An unknown name is answered before the ticket is looked at, so it gives 404 and not 401,
    // whatever the ticket is.
    auto found = functions.find(name);
    if (found == functions.end()) {
      WriteFunctionReply(res, 404, FunctionResult::Error("Unknown function: " + name));
      return;
    }
    std::string ticket;
    // The ticket travels inside the arguments here, while client requests send it in a header. If
    // it is missing or not a string it stays empty, and Authenticate refuses it.
    if (auto it = args.find("SessionTicket"); it != args.end() && it->is_string()) ticket = it->get<std::string>();
    // One reading of the clock serves the ticket check and the handler, also when the work runs a
    // second time.
    const int64_t now = Now();
    std::string playerId;
    if (found->second.Who == Access::Player) {
      auto player = Authenticate(ticket, TokenKind::Session, now);
      if (!player) {
        WriteFunctionReply(res, 401, FunctionResult::Error("Not authenticated: a valid session ticket is required"));
        return;
      }
      playerId = *player;
    }
    FunctionResult result;
    const bool stored = RunRequest(ScriptKey(name), [&](Engine::Sql::Database& db) {
      result = RunFunction(found->second, playerId, db, args, now);
      return result.Success;
    });
    // The function may have reported success, but its writes were lost, so its result is replaced.
    if (!stored) result = FunctionResult::Error(std::string(kInternalError));
    // A refusal by the function is still HTTP 200 with Success false; only the internal error
    // turns into 500. It is recognized by its text, so RunFunction and this test must use the same
    // constant.
    const int status = !result.Success && result.ErrorString == kInternalError ? 500 : 200;
    WriteFunctionReply(res, status, std::move(result));
  }

  static constexpr std::string_view kInternalError = "Internal server error";

  // Server functions are one route whichever way they are reached.
  static std::string ScriptKey(std::string_view function) { return "function:" + std::string(function); }

  // Inside the request's transaction. A throwing handler is answered as an
  // internal error (and its writes are rolled back by the caller).
  FunctionResult RunFunction(const FunctionEntry& entry, const std::string& playerId, Engine::Sql::Database& db,
                             const Json& args, int64_t now) {
    RequestContext ctx{playerId, db, settings, now};
    try {
      return entry.Handler(ctx, args);
    } catch (const std::exception& e) {
      Engine::Log::ErrorF("Server: function threw: {}", e.what());
    } catch (...) {
      Engine::Log::Error("Server: function threw");
    }
    return FunctionResult::Error(std::string(kInternalError));
  }

  // --- Client requests ------------------------------------------------------
  void HandleClient(const std::string& name, const httplib::Request& req, const std::string& text,
                    httplib::Response& res) {
    Json body = Json::object();
    // An empty body stands for an empty object, so a request without arguments may send none.
    if (!text.empty() && !ReadClientBody(text, body, res)) return;
    auto found = clientRequests.find(name);
    if (found == clientRequests.end()) {
      WriteClientReply(res, ClientError(BackendErrorCode::UnknownRequest, "UnknownRequest", "Unknown request: " + name));
      return;
    }
    const int64_t now = Now();
    std::string playerId;
    if (found->second.Who == Access::Player) {
      auto player = Authenticate(req.get_header_value("X-Authorization"), TokenKind::Session, now);
      if (!player) {
        WriteClientReply(res, ClientError(BackendErrorCode::NotAuthenticated, "NotAuthenticated",
                                          "A valid session ticket is required"));
        return;
      }
      playerId = *player;
    }
    ClientResult result;
    const bool committed = RunRequest(ClientKey(name, body), [&](Engine::Sql::Database& db) {
      RequestContext ctx{playerId, db, settings, now};
      try {
        result = found->second.Handler(ctx, body);
      } catch (const std::exception& e) {
        Engine::Log::ErrorF("Server: client request {} threw: {}", name, e.what());
        result = ClientError(BackendErrorCode::InternalError, "InternalError", std::string(kInternalError));
      }
      return result.Ok;
    });
    // Ok is tested first because a refusal wasn't meant to be stored and keeps its own error.
    if (result.Ok && !committed) {
      result = ClientError(BackendErrorCode::InternalError, "InternalError", "The request could not be stored");
    }
    WriteClientReply(res, result);
  }

  // A script call is the route of the function it runs.
  static std::string ClientKey(std::string_view name, const Json& body) {
    if (name == "ExecuteCloudScript") {
      // Function X gets the key "function:X" through ExecuteCloudScript just as through /api/X, so
      // a write seen on one path spares the other its try on a reader. A missing name gives
      // "function:".
      auto fn = body.find("FunctionName");
      return ScriptKey(fn != body.end() && fn->is_string() ? fn->get_ref<const std::string&>() : "");
    }
    return "client:" + std::string(name);
  }

  // Server scripts run for the player: the same functions as the host, with
  // the envelope in FunctionResult. A refusal keeps the request itself a success.
  ClientResult ExecuteScript(RequestContext& ctx, const Json& body, bool entity) {
    // Both the plain client request and HandleEntityScript end here; `entity` changes only the
    // execution time member.
    auto nameIt = body.find("FunctionName");
    if (nameIt == body.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
      return ClientError(BackendErrorCode::InvalidParams, "InvalidParams", "FunctionName is required");
    }
    const std::string name = nameIt->get<std::string>();
    static const Json kNoArguments = Json::object();
    // Points into `body` or at the shared empty object, so the arguments aren't copied; `body`
    // outlives the call.
    const Json* args = &kNoArguments;
    if (auto it = body.find("FunctionParameter"); it != body.end() && !it->is_null()) {
      if (!it->is_object()) {
        return ClientError(BackendErrorCode::InvalidParams, "InvalidParams", "FunctionParameter must be an object");
      }
      args = &*it;
    }
    Json data{{"FunctionName", name}, {"Revision", 1}, {"Logs", Json::array()}};
    auto found = functions.find(name);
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
    // ROLLBACK TO undoes the writes but leaves the savepoint open, so RELEASE must follow in both
    // cases.
    if (!result.Success) RunKept(ctx.Db, "ROLLBACK TO script");
    RunKept(ctx.Db, "RELEASE script");
    // The two kinds of failure look different to the game: a refusal is an envelope with Success
    // false in FunctionResult, while an internal error has a null FunctionResult and fills Error.
    if (!result.Success && result.ErrorString == kInternalError) {
      data["FunctionResult"] = nullptr;
      data["Error"] = Engine::Fields::ToJson(Backend::ScriptError{"ScriptError", result.ErrorString, ""});
    } else {
      data["FunctionResult"] = EnvelopeJson(std::move(result));
    }
    if (entity) data["ExecutionTimeMilliseconds"] = 0;
    else data["ExecutionTimeSeconds"] = 0.0;
    return ClientResult::Success(std::move(data));
  }

  // POST /CloudScript/ExecuteFunction, for an entity: its token in "X-EntityToken".
  void HandleEntityScript(const httplib::Request& req, const std::string& text, httplib::Response& res) {
    Json body;
    // Here an empty body goes to the parser as well, where HandleClient would take it for an empty
    // object.
    if (!ReadClientBody(text, body, res)) return;
    const int64_t now = Now();
    auto player = Authenticate(req.get_header_value("X-EntityToken"), TokenKind::Entity, now);
    if (!player) {
      WriteClientReply(res, ClientError(BackendErrorCode::NotAuthenticated, "NotAuthenticated",
                                        "A valid entity token is required"));
      return;
    }
    // The entity named in the body must be the token's own.
    if (auto e = body.find("Entity"); e != body.end() && e->is_object()) {
      // An Entity without an Id passes, and so does a body without an Entity: the token alone then
      // names the player.
      auto id = e->find("Id");
      if (id != e->end() && (!id->is_string() || id->get<std::string>() != *player)) {
        WriteClientReply(res, ClientError(BackendErrorCode::NotAuthenticated, "NotAuthenticated",
                                          "The entity does not belong to this token"));
        return;
      }
    }
    ClientResult result;
    const bool committed = RunRequest(ClientKey("ExecuteCloudScript", body), [&](Engine::Sql::Database& db) {
      RequestContext ctx{*player, db, settings, now};
      result = ExecuteScript(ctx, body, true);
      return result.Ok;
    });
    if (result.Ok && !committed) {
      result = ClientError(BackendErrorCode::InternalError, "InternalError", "The request could not be stored");
    }
    WriteClientReply(res, result);
  }

  // --- Plain routes -----------------------------------------------------------
  bool HandleRoute(const httplib::Request& req, const std::string& body, httplib::Response& res) {
    const RouteEntry* best = nullptr;
    for (const auto& route : routes) {
      // The longest prefix wins: for /a/b/c, a route on /a/b/ beats one on /a/, whatever the order
      // of registration. With equal prefixes the first registered stays. The comparison goes by
      // characters, so /a also takes /ab.
      if (route.Method != req.method) continue;
      if (req.path.compare(0, route.Prefix.size(), route.Prefix) != 0) continue;
      if (!best || route.Prefix.size() > best->Prefix.size()) best = &route;
    }
    if (!best) return false;
    HttpRequest request;
    request.Method = req.method;
    request.Path = req.path;
    request.Body = body;
    for (const auto& [k, v] : req.params) request.Query.emplace(k, v);
    for (const auto& [k, v] : req.headers) request.Headers.emplace(k, v);
    // A route handler has no transaction around it. It opens its own through this callback, as
    // often as it needs, and these go to the writer.
    RouteContext ctx{settings, [this](const std::function<bool(Engine::Sql::Database&)>& work) {
                       return InTransaction(work);
                     }};
    HttpResponse response;
    try {
      best->Handler(ctx, request, response);
    } catch (const std::exception& e) {
      Engine::Log::ErrorF("Server: route {} threw: {}", best->Prefix, e.what());
      // Starts over with a fresh response, so headers or text set before the throw don't go out
      // with the 500.
      response = HttpResponse{};
      response.Status = 500;
      response.ContentType = "text/plain";
      response.Body = "Internal server error";
    }
    res.status = response.Status;
    for (const auto& [k, v] : response.Headers) res.set_header(k.c_str(), v);
    res.set_content(response.Body, response.ContentType.c_str());
    return true;
  }

  void InstallHandlers() {
    http->set_payload_max_length(settings.MaxBodyBytes);
    // A library-level refusal (before any handler) still names the problem.
    http->set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
      // Replies the handlers wrote themselves already have a body and must not be replaced by a
      // general message.
      if (!res.body.empty()) return;
      const ErrorName name = ErrorNameFor(res.status, req, settings.MaxBodyBytes);
      res.set_content(ErrorBody(res.status, name).dump(), "application/json");
    });
    http->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      res.status = 500;
      res.set_content(R"({"code":500,"status":"InternalServerError","error":"InternalError","errorCode":1009,)"
                      R"("errorMessage":"Internal server error"})",
                      "application/json");
    });

    // Bodies are read here, not by the library: its form parser caps form
    // bodies far below our limit, and a multipart body is refused unread.
    auto withBody = [this](auto handle) {
      return [this, handle](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        if (req.is_multipart_form_data()) {
          HttpFront::CloseAfterThisRequest();
          res.status = 415;
          res.set_content(ErrorBody(415, {"UnsupportedMediaType", static_cast<int>(BackendErrorCode::InvalidParams),
                                          "Multipart bodies are not accepted: send the request as JSON"})
                              .dump(),
                          "application/json");
          return;
        }
        std::string body;
        const bool read = reader([&](const char* data, size_t size) {
          // Checked before appending, so the body never grows past the limit: with 100 allowed and
          // 60 held, a piece of 50 is refused.
          if (body.size() + size > settings.MaxBodyBytes) return false;
          body.append(data, size);
          return true;
        });
        if (!read) {
          // Refused unread (or the peer stopped sending): the rest of the body
          // must not be taken for the next request.
          HttpFront::CloseAfterThisRequest();
          res.status = 413;
          res.set_content(ErrorBody(413, ErrorNameFor(413, req, settings.MaxBodyBytes)).dump(), "application/json");
          return;
        }
        handle(req, body, res);
      };
    };
    // The library tries patterns in the order they were added, so the specific POST paths must
    // come before the catch-all one below. A name of 101 characters doesn't match here and goes on
    // to the fallback.
    http->Post(R"(/api/([A-Za-z0-9_\-]{1,100}))", withBody([this](const httplib::Request& req, const std::string& body,
                                                                    httplib::Response& res) {
      HandleFunctionHost(req.matches[1], body, res);
    }));
    http->Post("/CloudScript/ExecuteFunction",
               withBody([this](const httplib::Request& req, const std::string& body, httplib::Response& res) {
                 HandleEntityScript(req, body, res);
               }));
    http->Post(R"(/Client/([A-Za-z0-9_]{1,100}))",
               withBody([this](const httplib::Request& req, const std::string& body, httplib::Response& res) {
                 HandleClient(req.matches[1], req, body, res);
               }));
    auto fallback = [this](const httplib::Request& req, const std::string& body, httplib::Response& res) {
      if (HandleRoute(req, body, res)) return;
      res.status = 404;
      res.set_content(ErrorBody(404, ErrorNameFor(404, req, settings.MaxBodyBytes)).dump(), "application/json");
    };
    // `fallback` is copied into each handler, since the local one is gone when this method
    // returns. GET and DELETE pass on the body the library holds and don't go through withBody.
    http->Get(R"(/.*)", [fallback](const httplib::Request& req, httplib::Response& res) { fallback(req, req.body, res); });
    http->Delete(R"(/.*)", [fallback](const httplib::Request& req, httplib::Response& res) { fallback(req, req.body, res); });
    http->Post(R"(/.*)", withBody(fallback));
    http->Put(R"(/.*)", withBody(fallback));
  }

  void RegisterBuiltIns() {
    AddClientRequest("ExecuteCloudScript",
                     [this](RequestContext& ctx, const Json& body) { return ExecuteScript(ctx, body, false); },
                     Access::Player);
  }
};

LocalServer::LocalServer() : impl_(std::make_unique<Impl>()) {}
LocalServer::~LocalServer() { Stop(); }

bool LocalServer::Start(ServerSettings settings, std::vector<std::unique_ptr<ServerModule>> extraModules) {
  if (impl_->running) return false;
  impl_ = std::make_unique<Impl>();
  Impl& s = *impl_;
  // Tested before anything is opened, so a refused address leaves no database file behind.
  if (!IsLoopbackAddress(settings.ListenAddress)) {
    Engine::Log::ErrorF("Server: refusing to listen on {}: the local backend serves loopback only",
                        settings.ListenAddress);
    return false;
  }
  settings.ListenAddress = NormalizeListenAddress(settings.ListenAddress);
  if (const char* secret = std::getenv("VIDHOUSE_SIGN_IN_SECRET"); secret && *secret) {
    settings.PlatformSignInSecret = secret;
  }
  if (!settings.InProcess && settings.PlatformSignInSecret == kDefaultSignInSecret) {
    Engine::Log::Warning(
        "Server: platform sign-in codes are checked with the built-in default secret; set VIDHOUSE_SIGN_IN_SECRET");
  }
  s.settings = std::move(settings);
  // The schema first, on the writer alone: readers open once the tables exist.
  if (!s.pool.Open(s.settings.DatabasePath, 0)) {
    Engine::Log::ErrorF("Server: cannot open the database {}", s.settings.DatabasePath);
    return false;
  }
  Engine::Sql::Database& db = s.pool.Writer();
  // The core tables come before those of the modules, so module migrations can rely on them.
  if (!ApplyMigrations(db, "core", CoreMigrations())) return false;

  s.modules = CreateServerModules();
  for (auto& m : extraModules) s.modules.push_back(std::move(m));
  s.RegisterBuiltIns();
  for (auto& module : s.modules) {
    // A module's tables are ready before it registers, and all modules are done before the server
    // listens, so no request can meet a half-built schema.
    if (!ApplyMigrations(db, module->Name(), module->Migrations())) {
      Engine::Log::ErrorF("Server: module {} could not update its tables", module->Name());
      return false;
    }
    module->Register(s);
  }

  HttpLimits limits;
  limits.RequestRead = std::chrono::milliseconds(static_cast<int64_t>(s.settings.RequestReadSeconds * 1000));
  limits.KeepAliveIdle = std::chrono::milliseconds(static_cast<int64_t>(s.settings.KeepAliveSeconds * 1000));
  limits.ConnectionThreads = s.settings.ConnectionThreads;
  limits.ListenBacklog = s.settings.ListenBacklog;
  if (!s.pool.OpenReaders(s.settings.DatabasePath, std::max(1, s.settings.WorkerThreads))) {
    Engine::Log::ErrorF("Server: cannot open reading connections to {}", s.settings.DatabasePath);
    return false;
  }
  // The callbacks may hold `s` by reference because Impl lives on the heap and Start doesn't
  // replace it while running is true.
  s.pool.Start([&s](bool committed) { s.AfterGroup(committed); },
               [&s](Engine::Sql::Database& writer) { s.Maintenance(writer); });
  s.http = std::make_unique<HttpFront>(limits);
  s.InstallHandlers();
  if (s.settings.Port == 0) {
    // Port 0 lets the system choose. Both branches leave a failed bind as a value below 1, which
    // the next test catches.
    s.port = s.http->bind_to_any_port(s.settings.ListenAddress);
  } else {
    s.port = s.http->bind_to_port(s.settings.ListenAddress, s.settings.Port) ? s.settings.Port : -1;
  }
  if (s.port <= 0) {
    Engine::Log::ErrorF("Server: cannot listen on {}:{}", s.settings.ListenAddress, s.settings.Port);
    return false;
  }
  s.http->RaiseBacklog();
  s.running = true;
  s.thread = std::thread([&s] { s.http->listen_after_bind(); });
  // stop() only works once the listen loop runs: wait for it (bounded).
  for (int i = 0; i < 2000 && !s.http->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The wait above takes up to 2000 turns of at least 1 ms, so about 2 seconds or a little more.
  // If it runs out, Start goes on and still returns true.
  Engine::Log::InfoF("Server: listening on {}", BaseUrl());
  return true;
}

void LocalServer::Stop() {
  // exchange lets one caller through, so a second Stop, or the destructor after a Stop, does
  // nothing.
  if (!impl_ || !impl_->running.exchange(false)) return;
  // The pool goes last: requests still being answered need it until the listen thread has been
  // joined.
  impl_->http->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->pool.Stop();
}

bool LocalServer::IsRunning() const { return impl_->running; }
int LocalServer::Port() const { return impl_->port; }
// Takes the bound port, so the URL is right also when the settings asked for port 0.
std::string LocalServer::BaseUrl() const { return HttpBaseUrl(impl_->settings.ListenAddress, Port()); }
std::string LocalServer::FunctionUrl() const { return BaseUrl() + "/api"; }
const ServerSettings& LocalServer::Settings() const { return impl_->settings; }

bool LocalServer::RunInTransaction(const std::function<bool(Engine::Sql::Database&)>& work) {
  return impl_->InTransaction(work);
}

std::string HttpRequest::Header(std::string_view name) const {
  // HTTP header names ignore case, so x-authorization finds X-Authorization. The lengths are
  // compared first because this form of std::equal has no end for its second range. The first
  // match wins, and a missing header gives an empty string.
  for (const auto& [k, v] : Headers) {
    if (k.size() == name.size() &&
        std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      return v;
    }
  }
  return {};
}

std::string HttpRequest::QueryValue(std::string_view name) const {
  auto it = Query.find(std::string(name));
  return it == Query.end() ? std::string() : it->second;
}

}  // namespace Server
