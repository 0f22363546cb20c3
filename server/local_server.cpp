// Starting and stopping the local backend. What it does while it runs is
// spread over the files server/local_server_impl.h lists.
#include "server/local_server.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/core/log.h"
#include "server/core/schema.h"
#include "server/listen_address.h"
#include "server/local_server_impl.h"

namespace Server {
namespace {

// The server's own tables (the modules bring theirs).
std::vector<Migration> CoreMigrations() {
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

}  // namespace

LocalServer::LocalServer() : impl_(std::make_unique<Impl>()) {}
LocalServer::~LocalServer() { Stop(); }

bool LocalServer::Start(ServerSettings settings, std::vector<std::unique_ptr<ServerModule>> extraModules) {
  if (impl_->running) return false;
  impl_ = std::make_unique<Impl>();
  Impl& s = *impl_;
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
  if (!ApplyMigrations(db, "core", CoreMigrations())) return false;

  s.modules = CreateServerModules();
  for (auto& m : extraModules) s.modules.push_back(std::move(m));
  s.RegisterBuiltIns();
  for (auto& module : s.modules) {
    if (!ApplyMigrations(db, module->Name(), module->Migrations())) {
      Engine::Log::ErrorF("Server: module {} could not update its tables", module->Name());
      return false;
    }
    module->Register(s);
  }

  HttpLimits limits;
  limits.RequestRead = std::chrono::milliseconds(static_cast<int64_t>(s.settings.RequestReadSeconds * 1000));
  limits.KeepAliveIdle = std::chrono::milliseconds(static_cast<int64_t>(s.settings.KeepAliveSeconds * 1000));
  limits.RequestThreads = s.settings.RequestThreads;
  limits.MaxConnections = s.settings.MaxConnections;
  limits.ListenBacklog = s.settings.ListenBacklog;
  limits.MaxBodyBytes = s.settings.MaxBodyBytes;
  if (!s.pool.OpenReaders(s.settings.DatabasePath, std::max(1, s.settings.WorkerThreads))) {
    Engine::Log::ErrorF("Server: cannot open reading connections to {}", s.settings.DatabasePath);
    return false;
  }
  s.http = std::make_unique<HttpFront>(limits);
  s.InstallHandlers();
  std::string why;
  s.port = s.http->Bind(s.settings.ListenAddress, s.settings.Port, why);
  if (s.port <= 0) {
    Engine::Log::ErrorF("Server: cannot listen on {}:{}: {}", s.settings.ListenAddress, s.settings.Port, why);
    s.pool.Stop();
    return false;
  }
  s.pool.Start([&s](bool committed) { s.AfterGroup(committed); },
               [&s](Engine::Sql::Database& writer) { s.Maintenance(writer); });
  s.running = true;
  s.thread = std::thread([&s] { s.http->Serve(); });
  Engine::Log::InfoF("Server: listening on {}", BaseUrl());
  return true;
}

void LocalServer::Stop() {
  if (!impl_ || !impl_->running.exchange(false)) return;
  impl_->http->Stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->pool.Stop();
}

bool LocalServer::IsRunning() const { return impl_->running; }
int LocalServer::Port() const { return impl_->port; }
std::string LocalServer::BaseUrl() const { return HttpBaseUrl(impl_->settings.ListenAddress, Port()); }
std::string LocalServer::FunctionUrl() const { return BaseUrl() + "/api"; }
const ServerSettings& LocalServer::Settings() const { return impl_->settings; }

bool LocalServer::RunInTransaction(const std::function<bool(Engine::Sql::Database&)>& work) {
  return impl_->InTransaction(work);
}

}  // namespace Server
