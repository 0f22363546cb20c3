/*
 * Runs the server modules' handlers directly against the database of an in-memory server. The
 * constructor starts that server, lets the modules fill the handler maps through the Add methods,
 * then creates one player with a registered login request, so registration must come before the
 * login. After that, Call finds a handler by its prefixed name and undoes its database work, while
 * Route picks a plain route by method and path prefix.
 */
#include "fuzz/registry_harness.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "server/core/reply_json.h"

namespace FuzzSupport {
namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A content folder with one package, beside a file no route may serve.
std::string ContentFolder() {
  // The process id keeps fuzzers running side by side out of each other's folders.
  const auto root = std::filesystem::temp_directory_path() / ("vidhouse-fuzz-content-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "content" / "1.0" / "linux");
  std::ofstream(root / "content" / "1.0" / "linux" / "common") << "package bytes";
  // The route fuzz target aborts when a reply carries exactly this text, so the two strings must
  // change together.
  std::ofstream(root / "secret") << "outside the content folder";
  return (root / "content").string();
}

}  // namespace

RegistryHarness& RegistryHarness::Get() {
  static RegistryHarness harness;
  return harness;
}

RegistryHarness::RegistryHarness() {
  Server::ServerSettings settings;  // in memory
  settings.InProcess = true;
  settings.WorkerThreads = 1;
  if (const char* source = std::getenv("VIDHOUSE_SOURCE_DIR")) settings.ConfigFolder = std::string(source) + "/content/config";
  settings.ContentFolder = ContentFolder();
  if (!server_.Start(settings)) std::abort();
  modules_ = Server::CreateServerModules();
  // Register calls back into AddFunction, AddClientRequest and AddRoute on this object.
  for (auto& module : modules_) module->Register(*this);
  // The fuzz player, kept for every call.
  std::string reply;
  const bool made = server_.RunInTransaction([&](Engine::Sql::Database& db) {
    // The player id is empty because nobody is logged in yet; the login reply supplies it below.
    Server::RequestContext ctx{"", db, server_.Settings(), NowMs()};
    auto it = clients_.find("LoginWithCustomID");
    if (it == clients_.end()) return false;
    const Server::ClientResult r = it->second(ctx, Server::Json{{"CustomId", "fuzz"}, {"CreateAccount", true}});
    if (!r.Ok || !r.Data.is_object() || !r.Data.contains("PlayerId")) return false;
    playerId_ = r.Data["PlayerId"].get<std::string>();
    return true;
  });
  if (!made) std::abort();
}

// The access level is not kept, so Call reaches a function whatever level it was registered with.
// A name registered twice keeps its first handler, since emplace does not replace, but is listed
// twice in names_.
void RegistryHarness::AddFunction(std::string name, Server::FunctionHandler handler, Server::Access) {
  names_.push_back("Function/" + name);
  functions_.emplace(std::move(name), std::move(handler));
}

void RegistryHarness::AddClientRequest(std::string name, Server::ClientHandler handler, Server::Access) {
  names_.push_back("Client/" + name);
  clients_.emplace(std::move(name), std::move(handler));
}

void RegistryHarness::AddRoute(std::string method, std::string pathPrefix, Server::RouteHandler handler) {
  routes_.push_back({std::move(method), std::move(pathPrefix), std::move(handler)});
}

bool RegistryHarness::Call(const std::string& name, const Server::Json& body, std::string& reply) {
  const bool function = name.starts_with("Function/");
  if (!function && !name.starts_with("Client/")) return false;
  const std::string bare = name.substr(name.find('/') + 1);
  // Checked before the lookups with [] below, which would otherwise insert an empty handler for an
  // unknown name.
  if (function ? !functions_.count(bare) : !clients_.count(bare)) return false;
  server_.RunInTransaction([&](Engine::Sql::Database& db) {
    Server::RequestContext ctx{playerId_, db, server_.Settings(), NowMs()};
    if (function) {
      Server::FunctionResult r;
      // Caught inside the transaction's work, so a throwing handler still yields a reply and
      // reaches the rollback.
      try {
        r = functions_[bare](ctx, body);
      } catch (const std::exception&) {
        r = Server::FunctionResult::Error("Internal server error");  // as the server answers a throw
      }
      reply = Server::ReplyJson(Server::Json{{"Success", r.Success},
                                             {"ErrorString", r.ErrorString},
                                             {"ShouldClientReload", r.ShouldClientReload},
                                             {"Payload", r.Success ? r.Payload : Server::Json(nullptr)}});
    } else {
      Server::ClientResult r;
      try {
        r = clients_[bare](ctx, body);
      } catch (const std::exception&) {
        r = Server::ClientResult::Failure(1009, "InternalError", "Internal server error");
      }
      // A non-empty DataText is sent as it stands, in place of Data.
      reply = r.Ok ? (r.DataText.empty() ? Server::ReplyJson(r.Data) : r.DataText)
                   : Server::ReplyJson(Server::Json{{"error", r.Error}, {"errorCode", r.ErrorCode}, {"errorMessage", r.ErrorMessage}});
    }
    return false;  // rolled back: the next input meets the same player
  });
  // True says only that the name was found; a handler's failure shows in the reply.
  return true;
}

bool RegistryHarness::Route(const Server::HttpRequest& request, Server::HttpResponse& response) {
  const RouteEntry* best = nullptr;
  // With prefixes "/a" and "/a/b", the path "/a/b/c" takes the second, 4 characters against 2.
  // Equal lengths keep the route registered first.
  for (const RouteEntry& r : routes_)
    if (r.Method == request.Method && request.Path.starts_with(r.Prefix) && (!best || r.Prefix.size() > best->Prefix.size()))
      best = &r;
  if (!best) return false;
  // A route opens its own transactions through this function, and the result of its work is passed
  // on unchanged.
  Server::RouteContext ctx{server_.Settings(), [this](const std::function<bool(Engine::Sql::Database&)>& work) {
                             return server_.RunInTransaction(work);
                           }};
  best->Handler(ctx, request, response);
  return true;
}

}  // namespace FuzzSupport
