#pragma once
// The local backend on loopback for one benchmark program: a temporary folder
// for its database (and any tables a benchmark writes), removed at exit.
// Header only: the support library does not link the server, its users do.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "server/local_server.h"

namespace Bench {

class BenchServer {
 public:
  // `prepare` may write files into the folder and adjust the settings before the start.
  using Prepare = std::function<void(const std::filesystem::path& folder, Server::ServerSettings& settings)>;

  explicit BenchServer(const std::string& name, const Prepare& prepare = {},
                       std::vector<std::unique_ptr<Server::ServerModule>> extraModules = {}) {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
    Folder = std::filesystem::temp_directory_path() / ("vidhouse-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder);
    Server::ServerSettings settings;
    settings.DatabasePath = (Folder / "backend.sqlite").string();
    settings.WorkerThreads = 8;
    if (prepare) prepare(Folder, settings);
    if (!Server.Start(settings, std::move(extraModules))) std::abort();
  }
  ~BenchServer() {
    Server.Stop();
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;

  Server::LocalServer Server;
  std::filesystem::path Folder;
};

}  // namespace Bench
