#pragma once
// The log collector on loopback: the network log's records arrive over HTTP
// (POST "/?token=<access token>", one JSON record per line) and as single
// datagrams. What arrived is kept in memory (the newest MaxRecords) and can
// be read back: Records() for tests, GET "/list?token=..." for a person.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Server {

struct LogCollectorSettings {
  std::string ListenAddress = "127.0.0.1";  // loopback only; anything else is refused
  int HttpPort = 0;                         // 0 = a free port
  int DatagramPort = 0;                     // 0 = a free port, -1 = none
  std::string AccessToken;                  // required: at least 16 characters
  size_t MaxBodyBytes = 1 << 20;
  size_t MaxRecords = 10000;
};

class LogCollector {
 public:
  LogCollector();
  ~LogCollector();
  LogCollector(const LogCollector&) = delete;
  LogCollector& operator=(const LogCollector&) = delete;

  // False (with a logged reason) when the settings are refused or a port cannot be opened.
  bool Start(LogCollectorSettings settings);
  void Stop();
  bool IsRunning() const;
  int HttpPort() const;
  int DatagramPort() const;

  // `received` (when given): records received since the start, kept or since
  // dropped, counted with the same look at the store.
  std::vector<nlohmann::json> Records(int64_t* received = nullptr) const;
  // The body of the latest accepted upload, as it came.
  std::string LastBody() const;
  // Requests and datagrams refused (bad token, too large, not a record).
  int64_t Refused() const;
  void Clear();

  // A random token of 32 letters, for a collector started in-process.
  static std::string NewAccessToken();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Server
