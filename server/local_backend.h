#pragma once
// The game's default backend: the local one, started inside the game process.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace Server {

class LocalBackend {
 public:
  // Starts the local backend on a free loopback port with its database
  // "backend.sqlite" in `dataFolder`; returns its base URL (the function host
  // is the base URL + "/api"), or "" when it cannot start. Runs until StopInProcess
  // or the end of the process. A second call returns the running one's URL.
  // `nowMs` replaces the system clock (tests keep the game's fake time).
  static std::string StartInProcess(const std::filesystem::path& dataFolder,
                                    const std::filesystem::path& contentFolder = {},
                                    const std::filesystem::path& configFolder = {},
                                    std::function<int64_t()> nowMs = {});
  static void StopInProcess();
  // The ad network's server-to-server credit for the in-process backend: the
  // player's offerwall lifetime total (it only rises). False when no backend
  // runs in this process or the write failed.
  static bool CreditOfferwall(const std::string& playerId, int64_t totalCredited);
  // The database file StartInProcess keeps in `dataFolder`.
  static std::filesystem::path DatabaseFile(const std::filesystem::path& dataFolder) {
    return dataFolder / "backend.sqlite";
  }
};

}  // namespace Server
