#pragma once
// The game's analytics entry point. Events are string-keyed parameter maps.
// The outside analytics SDKs and the backend telemetry batch plug in as sinks;
// until they exist an event reaches only the sinks installed (tests install
// one to see what was sent).
#include <functional>
#include <map>
#include <string>

namespace Orrindale {

using AnalyticsParameters = std::map<std::string, std::string>;

class OrrAnalytics {
 public:
  using Sink = std::function<void(const std::string& name, const AnalyticsParameters& parameters)>;

  // Sends `name` with `parameters` (the default parameter set is added by the
  // analytics service once it exists).
  static void SendEvent(const std::string& name, const AnalyticsParameters& parameters = {});
  // Sends the batched telemetry events (Game's flush routine).
  static void FlushTelemetryEvents();

  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  static void ClearSinks();
  static void SetFlushHandler(std::function<void()> flush);
};

}  // namespace Orrindale
