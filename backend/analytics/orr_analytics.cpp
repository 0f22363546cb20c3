#include "backend/analytics/orr_analytics.h"

#include <vector>

namespace Orrindale {
namespace {

struct State {
  std::vector<std::pair<int, OrrAnalytics::Sink>> Sinks;
  std::function<void()> Flush;
  int NextId = 1;
};

State& TheState() {
  static State s;
  return s;
}

}  // namespace

void OrrAnalytics::SendEvent(const std::string& name, const AnalyticsParameters& parameters) {
  // Copy: a sink may remove itself.
  auto sinks = TheState().Sinks;
  for (auto& [id, sink] : sinks) sink(name, parameters);
}

void OrrAnalytics::FlushTelemetryEvents() {
  if (TheState().Flush) TheState().Flush();
}

int OrrAnalytics::AddSink(Sink sink) {
  const int id = TheState().NextId++;
  TheState().Sinks.emplace_back(id, std::move(sink));
  return id;
}

void OrrAnalytics::RemoveSink(int id) {
  std::erase_if(TheState().Sinks, [id](const auto& entry) { return entry.first == id; });
}

void OrrAnalytics::ClearSinks() { TheState().Sinks.clear(); }
void OrrAnalytics::SetFlushHandler(std::function<void()> flush) { TheState().Flush = std::move(flush); }

}  // namespace Orrindale
