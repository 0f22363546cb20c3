#pragma once
// The one door through which the game reports what players do. LogEvent adds
// the common parameters (player, session, device), sends the event to the
// outside analytics SDKs at once and queues it for the backend's telemetry,
// which FlushTelemetryEvents writes in one request per flush.
//
// The parameter map is taken by value: the event keeps its own copy, so a
// caller may reuse or destroy its map right away.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backend/wire/telemetry_wire.h"

namespace Orrindale {

using AnalyticsParameters = std::map<std::string, std::string>;

enum class AnalyticParameters : int32_t {
  DEFAULT = 0,
  SOCIAL = 1,  // also to the social-network SDK, with "-" in names turned into "_"
};

// What the analytics needs from the game layers above the backend. The
// game's wiring fills it; an empty entry reads as "not ready".
struct AnalyticsContext {
  std::function<bool()> GameReady;
  std::function<int()> CurrentPrestige;
  std::function<std::string()> ActiveWorldConfigId;
  // The device's decimal separator for "game_time" (regional settings).
  std::function<char()> DecimalSeparator;
};

class OrrAnalytics {
 public:
  using Sink = std::function<void(const std::string& name, const AnalyticsParameters& parameters)>;
  using TelemetryEvent = Backend::Wire::TelemetryEventRecord;
  // Sends one telemetry request; `done(ok, assigned ids or the error report)`.
  using TelemetryWriter = std::function<void(std::vector<TelemetryEvent> events,
                                             std::function<void(bool ok, const std::string& result)> done)>;

  // A batch never holds more than this; beyond it the oldest events go.
  static constexpr size_t MaxBatchedEvents = 5000;

  static void LogEvent(const std::string& name, AnalyticsParameters parameters = {},
                       AnalyticParameters parms = AnalyticParameters::DEFAULT);
  // Older name of LogEvent.
  static void SendEvent(const std::string& name, AnalyticsParameters parameters = {}) {
    LogEvent(name, std::move(parameters));
  }
  static void FlushTelemetryEvents();

  // The common parameters as they stand now, in their order.
  static std::vector<std::pair<std::string, std::string>> CommonParameters();
  static std::vector<TelemetryEvent> BatchedTelemetryEvents();

  static AnalyticsContext& Context();
  // Observers of every sent event (tests, the game's pop-up record).
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  static void ClearSinks();
  // nullptr restores the backend request.
  static void SetTelemetryWriter(TelemetryWriter writer);
  static void ResetForTests();
};

}  // namespace Orrindale
