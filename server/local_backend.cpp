/*
 * Holds at most one LocalServer for the process and starts, stops and credits it. One mutex is
 * held through each of the three functions, so a start can't race a stop or a second start. A
 * server is stored in gServer only after its Start has succeeded.
 */
#include "server/local_backend.h"

#include <memory>
#include <mutex>

#include "server/local_server.h"
#include "server/production/production_module.h"

namespace Server {
namespace {

std::mutex gMutex;
std::unique_ptr<LocalServer> gServer;

}  // namespace

std::string LocalBackend::StartInProcess(const std::filesystem::path& dataFolder,
                                         const std::filesystem::path& contentFolder,
                                         const std::filesystem::path& configFolder,
                                         std::function<int64_t()> nowMs) {
  std::lock_guard lock(gMutex);
  if (gServer && gServer->IsRunning()) return gServer->BaseUrl();
  std::error_code ec;
  // The error code isn't looked at; a folder that can't be made shows when Start fails to open the
  // database.
  std::filesystem::create_directories(dataFolder, ec);
  ServerSettings settings;
  settings.DatabasePath = DatabaseFile(dataFolder).string();
  settings.ContentFolder = contentFolder.string();
  settings.ConfigFolder = configFolder.string();
  settings.WorkerThreads = 4;
  settings.InProcess = true;
  settings.NowMs = std::move(nowMs);
  settings.RequestThreads = 16;  // one game, a few connections
  auto server = std::make_unique<LocalServer>();
  if (!server->Start(std::move(settings))) return {};
  gServer = std::move(server);
  return gServer->BaseUrl();
}

void LocalBackend::StopInProcess() {
  std::lock_guard lock(gMutex);
  if (gServer) gServer->Stop();
  gServer.reset();
}

bool LocalBackend::CreditOfferwall(const std::string& playerId, int64_t totalCredited) {
  std::lock_guard lock(gMutex);
  if (!gServer || !gServer->IsRunning() || playerId.empty()) return false;
  // The lock is held through the write, so StopInProcess waits and can't destroy the server under
  // it.
  return gServer->RunInTransaction(
      [&](Engine::Sql::Database& db) { return ProductionModule::CreditOfferwall(db, playerId, totalCredited); });
}

}  // namespace Server
