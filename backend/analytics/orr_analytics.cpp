/*
 * Builds each analytics event once and hands it to several receivers. LogEvent merges the common
 * parameters into the caller's, passes the result to the SDKs, appends it to a bounded batch and
 * then calls the registered sinks. FlushTelemetryEvents later empties that batch and sends it in
 * chunks through the installed writer, or through DefaultWriter when none is set. All of this
 * shares one State record, in which the batch and the sink list have locks of their own.
 */
#include "backend/analytics/orr_analytics.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <locale>
#include <mutex>

#include <nlohmann/json.hpp>

#include "backend/analytics/analytics_device_id.h"
#include "backend/analytics/attribution_callbacks.h"
#include "backend/backend_client.h"
#include "backend/game_settings.h"
#include "backend/login/backend_login.h"
#include "backend/save_game.h"
#include "backend/server_time/server_time.h"
#include "engine/core/clock.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "services/sdks/analytics_sdk.h"
#include "services/sdks/attribution_sdk.h"
#include "services/sdks/social_sdk.h"

namespace Orrindale {
namespace {

using Backend::Wire::TelemetryEventRecord;

struct State {
  // Held for a whole LogEvent. Recursive: an observer may log an event.
  std::recursive_mutex AnalyticsLock;
  // Guards Batch alone and is held just long enough to add, copy or take events, so a slow send
  // does not hold up logging.
  std::mutex BatchLock;
  std::deque<TelemetryEventRecord> Batch;
  std::mutex SinkLock;
  std::vector<std::pair<int, OrrAnalytics::Sink>> Sinks;
  int NextSink = 1;
  OrrAnalytics::TelemetryWriter Writer;
  AnalyticsContext Context;
};

// Built on first use, so events logged during static initialisation of other code still find a
// constructed state.
State& S() {
  static State s;
  return s;
}

// Up to 15 significant digits, as the general number format writes them.
std::string General(double value, char separator) {
  // Large values switch to an exponent: 1234.5 stays "1234.5", or "1234,5" with a comma as
  // separator, while 1e20 becomes "1E+20". The buffer has ample room for 15 digits, sign and
  // exponent.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string text = buffer;
  if (separator != '.') std::replace(text.begin(), text.end(), '.', separator);
  return text;
}

// Looked up once and kept for the life of the process. An environment whose locale name is unknown
// makes std::locale throw, and the point is used then.
char DeviceDecimalSeparator() {
  static const char separator = [] {
    try {
      return std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
    } catch (...) {
      return '.';
    }
  }();
  return separator;
}

// Takes the country code of the first location in the player's profile. Each level is checked for
// presence and type, and any gap gives "--", so a login that returned no profile still yields a
// usable value.
std::string Country(const nlohmann::json& info) {
  if (!info.is_object()) return "--";
  auto profile = info.find("PlayerProfile");
  if (profile == info.end() || !profile->is_object()) return "--";
  auto locations = profile->find("Locations");
  if (locations == profile->end() || !locations->is_array() || locations->empty()) return "--";
  const auto& first = (*locations)[0];
  if (!first.is_object()) return "--";
  auto code = first.find("CountryCode");
  if (code == first.end() || !code->is_string()) return "--";
  return code->get<std::string>();
}

void DefaultWriter(std::vector<TelemetryEventRecord> events, std::function<void(bool, const std::string&)> done) {
  Backend::Wire::WriteTelemetryEventsRequest request;
  request.Events = std::move(events);
  // `done` is copied into both callbacks because either of them may be the one that runs. On
  // success it receives the assigned ids joined as "a, b", on failure the error report.
  Backend::BackendClient::Call(
      Backend::Wire::WriteTelemetryEventsEndpoint, Engine::Fields::ToJson(request),
      [done](const nlohmann::json& data) {
        Backend::Wire::WriteTelemetryEventsReply reply;
        Engine::Fields::ReadContext read;
        read.What = "telemetry reply";
        Engine::Fields::FromJson(data, reply, read);
        std::string ids;
        for (const auto& id : reply.AssignedEventIds) ids += (ids.empty() ? "" : ", ") + id;
        done(true, ids);
      },
      [done](const Backend::BackendError& error) { done(false, error.GenerateErrorReport()); });
}

std::string Bool(bool value) { return value ? "True" : "False"; }

}  // namespace

AnalyticsContext& OrrAnalytics::Context() { return S().Context; }

std::vector<std::pair<std::string, std::string>> OrrAnalytics::CommonParameters() {
  const AnalyticsContext& context = S().Context;
  // Without a ready game, prestige and world id go out as empty strings and their callbacks are
  // not asked at all, so they need not cope with a half-loaded game.
  const bool ready = context.GameReady && context.GameReady();
  const auto* login = Backend::BackendLogin::Instance();
  const auto* serverTime = Backend::ServerTime::Instance();
  // Applies to game_time alone; local_time and server_time are written with a point whatever the
  // region.
  const char separator = context.DecimalSeparator ? context.DecimalSeparator() : DeviceDecimalSeparator();
  const auto& settings = Scripts::GameSettings::SettingsOrDefaults();
  return {
      {"prestige", ready && context.CurrentPrestige ? std::to_string(context.CurrentPrestige()) : std::string()},
      {"world_id", ready && context.ActiveWorldConfigId ? context.ActiveWorldConfigId() : std::string()},
      {"test_bucket", settings.BucketName.value_or(std::string())},
      {"game_version", Engine::Device::AppVersion()},
      {"session_id", login ? login->LoginAttemptToken : std::string()},
      {"playfab_id", Backend::BackendClient::CurrentSession().PlayerId},
      {"device_id", Backend::AnalyticsDeviceId(Backend::BackendLogin::GetDeviceID())},
      {"game_time", Scripts::SaveGame::GlobalData ? General(Scripts::SaveGame::GlobalData->GameTime, separator) : "-1"},
      {"received_conversion_data", Bool(Scripts::SDKs::AttributionCallbacks::ReceivedConversionData)},
      {"organic", Bool(Scripts::SDKs::AttributionCallbacks::Organic)},
      {"local_time", General(Engine::Clock::UtcNow(), '.')},
      {"server_time", General(serverTime ? serverTime->EstimatedServerSeconds : 0.0, '.')},
      {"country", Backend::BackendClient::CurrentSession().SignedIn() ? Country(Backend::BackendClient::CurrentSession().PlayerInfo) : std::string("--")},
  };
}

// Common parameters replace a caller's value of the same name, so a caller cannot override
// "country", for instance. A std::exception raised on the way is logged here and does not reach
// the game code that reported the event.
void OrrAnalytics::LogEvent(const std::string& name, AnalyticsParameters parameters, AnalyticParameters parms) {
  try {
    // The SDK list keeps the order a caller's map would have if it remembered
    // insertion: the caller's members first (an overwritten one in its place),
    // then the common parameters in their order.
    std::vector<std::pair<std::string, std::string>> ordered(parameters.begin(), parameters.end());
    // Two forms are kept in step: `ordered` for the SDK that receives a list, and the sorted map
    // for the others. If the caller passes "country" and "zone", "country" gets its new value in
    // first place, "zone" follows, and the remaining common ones are appended.
    for (auto& [key, value] : CommonParameters()) {
      const std::string& member = key;  // clang cannot capture a structured binding
      auto found = std::find_if(ordered.begin(), ordered.end(), [&member](const auto& entry) { return entry.first == member; });
      if (found != ordered.end())
        found->second = value;
      else
        ordered.emplace_back(key, value);
      // The move has to come last, since the value was copied into `ordered` just above.
      parameters[key] = std::move(value);
    }
    {
      std::lock_guard lock(S().AnalyticsLock);
      // In the editor these three SDKs are left out, but the event is still batched and shown to
      // the sinks.
      if (!Engine::Device::IsEditor()) {
        Sdk::AttributionSdk::TrackRichEvent(name, parameters);
        Sdk::DeepLinkSdk::SendEvent(name, parameters);
        Sdk::AnalyticsSdk::LogEvent(name, std::move(ordered));
      }
      {
        std::lock_guard batch(S().BatchLock);
        S().Batch.push_back(TelemetryEventRecord{"custom", name, parameters});
        while (S().Batch.size() > MaxBatchedEvents) S().Batch.pop_front();
      }
      if (parms == AnalyticParameters::SOCIAL) {
        AnalyticsParameters social;
        for (const auto& [key, value] : parameters) {
          std::string underscored = key;
          std::replace(underscored.begin(), underscored.end(), '-', '_');
          // Two names can meet here: "level-id" and "level_id" both end as "level_id", and the
          // latter's value stays because it sorts later in the map.
          social[underscored] = value;
        }
        Sdk::SocialSdk::LogAppEvent(name, social);
      }
      Engine::Log::Debug("Sent analytics event: " + name);
    }
    std::vector<std::pair<int, Sink>> sinks;
    {
      std::lock_guard lock(S().SinkLock);
      sinks = S().Sinks;  // a sink may remove itself
    }
    // Runs on the copy with no lock of this function held, so a sink may log events or add and
    // remove sinks. One removed meanwhile still gets this event, and one that throws keeps the
    // sinks after it from being called.
    for (auto& [id, sink] : sinks) sink(name, parameters);
  } catch (const std::exception& e) {
    Engine::Log::Error(std::string("Exception during analytic event: \n") + e.what());
  }
}

void OrrAnalytics::FlushTelemetryEvents() {
  // Before login the write could only be refused: the events wait for the
  // first flush with a session (the batch is bounded).
  if (!S().Writer && !Backend::BackendClient::CurrentSession().SignedIn()) return;
  std::vector<TelemetryEventRecord> events;
  {
    std::lock_guard batch(S().BatchLock);
    if (S().Batch.empty()) return;
    // The events leave the batch before they are sent, and a failed write is logged without
    // putting them back.
    events.assign(std::make_move_iterator(S().Batch.begin()), std::make_move_iterator(S().Batch.end()));
    S().Batch.clear();
  }
  // Sent outside the batch lock: an event logged meanwhile goes into the fresh batch.
  const TelemetryWriter writer = S().Writer ? S().Writer : TelemetryWriter(DefaultWriter);
  const size_t chunk = Backend::Wire::MaxTelemetryEventsPerRequest;
  // Splits the batch to respect the request limit: if that were 200, then 450 events would go out
  // as 200, 200 and 50. Each chunk is a separate request with its own result.
  for (size_t start = 0; start < events.size(); start += chunk) {
    const size_t end = std::min(events.size(), start + chunk);
    writer({std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(start)),
            std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(end))},
           [](bool ok, const std::string& result) {
             if (ok)
               Engine::Log::Debug("Analytics Events sent: " + result);
             else
               Engine::Log::Error("Write Event Error: " + result);
           });
  }
}

// Returns a copy, so the caller can read it while other events are being logged.
std::vector<OrrAnalytics::TelemetryEvent> OrrAnalytics::BatchedTelemetryEvents() {
  std::lock_guard batch(S().BatchLock);
  return {S().Batch.begin(), S().Batch.end()};
}

// Ids start at 1 and are not reused, even after ClearSinks, so an old id cannot remove somebody
// else's sink.
int OrrAnalytics::AddSink(Sink sink) {
  std::lock_guard lock(S().SinkLock);
  const int id = S().NextSink++;
  S().Sinks.emplace_back(id, std::move(sink));
  return id;
}

void OrrAnalytics::RemoveSink(int id) {
  std::lock_guard lock(S().SinkLock);
  std::erase_if(S().Sinks, [id](const auto& entry) { return entry.first == id; });
}

void OrrAnalytics::ClearSinks() {
  std::lock_guard lock(S().SinkLock);
  S().Sinks.clear();
}

void OrrAnalytics::SetTelemetryWriter(TelemetryWriter writer) { S().Writer = std::move(writer); }

// Clears the batch, writer, context and attribution flags; sinks stay registered and need
// ClearSinks.
void OrrAnalytics::ResetForTests() {
  {
    std::lock_guard batch(S().BatchLock);
    S().Batch.clear();
  }
  S().Writer = nullptr;
  S().Context = AnalyticsContext{};
  Scripts::SDKs::AttributionCallbacks::Reset();
}

}  // namespace Orrindale
