#pragma once
// The network log: warnings, errors, assertions and exceptions from any
// thread become JSON records (player, build, device) that are uploaded to the
// log collector every 0.5 s, one record per line. The same failure (same
// event code) is reported at most 11 times per run.
//
// Memory stays bounded whatever the collector does: at most MaxPendingLogs
// records wait (the oldest go first), and a failed upload keeps its records
// and retries with a growing pause instead of stopping for the run.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/network_log/log_message.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "toolkit/singleton.h"

namespace Orrindale {

// Where the collector is; configuration of the build (the game's wiring fills it).
struct NetworkLogSettings {
  std::string Host;          // empty: no collector, the network log stays silent
  int DatagramPort = 5050;
  int HttpPort = 8070;
  std::string AccessToken;   // a secret: sent in the query, never logged
};

class OrrLogging : public Scripts::Orrindale::Singleton<OrrLogging> {
 public:
  static constexpr std::string_view StaticTypeName = "OrrLogging";
  static constexpr int EventSendLimit = 10;
  static constexpr size_t MaxPendingLogs = 1000;
  static constexpr size_t MaxEventCodes = 4096;
  static constexpr double UploadPauseSeconds = 0.5;
  static constexpr double MaxRetryPauseSeconds = 30;

  static NetworkLogSettings& Settings();

  void Initialize();
  // The log-stream listener; any thread.
  static void LogCallback(std::string_view message, std::string_view stackTrace, Engine::LogLevel type);
  // The event code of a stack trace: its stable hash as 4 little-endian bytes in Base64.
  static std::string CreateUniqueEventCode(std::string_view trace);
  // Once the backend login succeeded.
  static void SetPlayerId(const std::string& playerId);
  // One record as one datagram; a failure closes the client (network log off).
  static void Log(const LogMessage& record);

  static std::vector<LogMessage> PendingLogs();
  static bool Enabled();
  static void ResetForTests();

  void Awake() override;
  void Update(float dt) override;
  void OnDestroy() override;

 private:
  Engine::Routine SendLogs();
};

}  // namespace Orrindale
