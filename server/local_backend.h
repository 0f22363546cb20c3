#pragma once
// The game's default backend: the local one, started inside the game process.
#include <filesystem>
#include <string>

namespace Server {

class LocalBackend {
 public:
  // Starts the local backend on a free loopback port with its database
  // "backend.sqlite" in `dataFolder`; returns its base URL (the function host
  // is the base URL + "/api"), or "" when it cannot start. Runs until StopInProcess
  // or the end of the process. A second call returns the running one's URL.
  static std::string StartInProcess(const std::filesystem::path& dataFolder,
                                    const std::filesystem::path& contentFolder = {},
                                    const std::filesystem::path& configFolder = {});
  static void StopInProcess();
  // The database file StartInProcess keeps in `dataFolder`.
  static std::filesystem::path DatabaseFile(const std::filesystem::path& dataFolder) {
    return dataFolder / "backend.sqlite";
  }
};

}  // namespace Server
