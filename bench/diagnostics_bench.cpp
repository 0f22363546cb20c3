// deps: vidhouse_server vidhouse_backend vidhouse_engine
// The game's diagnostics: the cost of one analytics event (with its common
// parameters and the SDK stand-ins), the network log's record creation from
// 8 threads, one upload of 1,000 records to the collector, and the local
// backend's telemetry store in events per second.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/analytics/orr_analytics.h"
#include "backend/network_log/orr_logging.h"
#include "bench/support/alloc_counter.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_object.h"
#include "engine/net/http_client.h"
#include "server/local_server.h"
#include "server/log_collector/log_collector.h"
#include "services/sdks/analytics_sdk.h"

namespace {

using Json = nlohmann::json;

// Times one LogEvent per pass, with the periodic flush inside the timed loop. Heap allocations are
// summed separately and divided by n, which ends equal to the number of passes.
void BM_LogEvent(benchmark::State& state) {
  Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
  Orrindale::OrrAnalytics::ResetForTests();
  // This writer ignores both arguments, so the flushes below send nothing to a server and no
  // network time enters the result.
  Orrindale::OrrAnalytics::SetTelemetryWriter([](auto, auto) {});
  uint64_t allocations = 0;
  int64_t n = 0;
  for (auto _ : state) {
    BenchSupport::AllocationScope scope;
    Orrindale::OrrAnalytics::LogEvent("shop_purchase", {{"item", "crate"}, {"price", "100"}});
    allocations += scope.Allocations();
    // The scope's count was read on the line above, so what a flush allocates stays out of
    // allocs/event, though its time is still measured. The flush runs at n = 1000, 2000 and so on.
    if (++n % 1000 == 0) Orrindale::OrrAnalytics::FlushTelemetryEvents();  // as the flush routine would
  }
  state.counters["allocs/event"] = benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(n));
  Orrindale::OrrAnalytics::ResetForTests();
}
BENCHMARK(BM_LogEvent);

// A collector and the logging component that reports to it, joined over loopback. Token is
// initialised before the constructor body runs, so the collector and the client settings get the
// same value.
struct LogSetup {
  Server::LogCollector Collector;
  Orrindale::OrrLogging* Log = nullptr;
  std::string Token = Server::LogCollector::NewAccessToken();

  LogSetup() {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
    Engine::MainThread::MarkCurrent();
    Server::LogCollectorSettings settings;
    settings.AccessToken = Token;
    // 16 << 20 is 16,777,216 bytes, the limit one upload's whole body has to fit in.
    settings.MaxBodyBytes = 16 << 20;
    settings.MaxRecords = 2000;
    if (!Collector.Start(settings)) std::abort();
    Engine::Device::SetInternetReachable(true);
    // The ports are read back from the collector, so this has to follow Start; it also comes
    // before Initialize so the component starts with its settings filled in.
    Orrindale::OrrLogging::Settings() = {"127.0.0.1", Collector.DatagramPort(), Collector.HttpPort(), Token};
    Log = Engine::SceneObject::Create("OrrLogging")->AddComponent<Orrindale::OrrLogging>();
    Log->Initialize();
  }
};

// One setup serves both log benchmarks. It is built on the first call, and when several threads
// arrive together the others wait until that construction has finished.
LogSetup& TheLog() {
  static LogSetup setup;
  return setup;
}

// Record creation under the log lock from 8 threads; every line is a new
// failure (distinct code), so none is dropped by the per-failure limit until
// the pending cap drops the oldest.
void BM_NetworkLogFromThreads(benchmark::State& state) {
  static LogSetup& setup = TheLog();
  (void)setup;
  // Static and atomic: the 8 threads draw different numbers, and the count carries on when the
  // benchmark function is run again.
  static std::atomic<int64_t> next{0};
  for (auto _ : state) {
    const int64_t i = next.fetch_add(1);
    // The remainder keeps the trace text to 4,000 values: i = 3999 gives "trace 3999" and i = 4000
    // gives "trace 0" again.
    Orrindale::OrrLogging::LogCallback("Bench failure", "trace " + std::to_string(i % 4000), Engine::LogLevel::Error);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NetworkLogFromThreads)->Threads(8)->UseRealTime();

// One upload of 1,000 records as the upload routine sends it (JSON lines, one POST).
void BM_UploadThousandRecords(benchmark::State& state) {
  // Building the 1,000 JSON lines is part of the measured time, along with the POST and the Clear
  // that follows.
  LogSetup& setup = TheLog();
  Orrindale::LogMessage base;
  base.Application = "Vidmoor";
  base.Version = "1-0-0";
  base.Level = "Error";
  base.Stack = "at Generator.Update";
  for (auto _ : state) {
    std::string body;
    for (int i = 0; i < 1000; ++i) {
      Orrindale::LogMessage record = base;
      record.counter = i + 1;
      record.message = "Failure number " + std::to_string(i);
      // The newline goes before each record but the first, so 1,000 records have 999 separators
      // and no empty last line.
      if (i) body += '\n';
      body += record.ToJson();
    }
    Engine::Net::HttpRequest request;
    request.Url = "http://127.0.0.1:" + std::to_string(setup.Collector.HttpPort()) + "/?token=" + setup.Token;
    request.Body = std::move(body);
    const auto result = Engine::Net::HttpClient::SendBlocking(request);
    if (result.Status != 200) state.SkipWithError("the collector refused the upload");
    // Empties the collector between uploads, so the records of earlier passes don't add up towards
    // its MaxRecords of 2,000.
    setup.Collector.Clear();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
// Wall time is used because the pass waits for the collector's answer, which this thread's CPU
// time would leave out.
BENCHMARK(BM_UploadThousandRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

struct TelemetryServer {
  Server::LocalServer Server;
  // The process id in the name keeps two runs at the same time from sharing a database folder.
  std::filesystem::path Folder = std::filesystem::temp_directory_path() / ("vidhouse-telemetry-bench-" + std::to_string(::getpid()));
  std::string Ticket;

  TelemetryServer() {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
    std::filesystem::create_directories(Folder);
    Server::ServerSettings settings;
    settings.DatabasePath = (Folder / "backend.sqlite").string();
    if (!Server.Start(settings)) std::abort();
    Engine::Net::HttpRequest login;
    login.Url = Server.BaseUrl() + "/Client/LoginWithCustomID";
    // CreateAccount lets the login succeed on a new database that has no such account yet; the
    // ticket from the answer then authorises the writes.
    login.Body = Json{{"CustomId", "telemetry-bench"}, {"CreateAccount", true}}.dump();
    Ticket = Json::parse(Engine::Net::HttpClient::SendBlocking(login).Body)["data"]["SessionTicket"];
  }
  ~TelemetryServer() {
    // The server stops before its folder goes, as its database file lies in there. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    Server.Stop();
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
};

// The server's store: requests of 100 events with 14-member payloads, as a flush sends them.
void BM_ServerTelemetryEvents(benchmark::State& state) {
  // Static, so repeated runs of this function share one server, login and growing database; the
  // folder is removed at exit.
  static TelemetryServer server;
  Json events = Json::array();
  Json payload = Json::object();
  for (const char* key : {"prestige", "world_id", "test_bucket", "game_version", "session_id", "playfab_id",
                          "device_id", "game_time", "received_conversion_data", "organic", "local_time",
                          "server_time", "country", "cause"})
    payload[key] = "value-of-" + std::string(key);
  for (int i = 0; i < 100; ++i) events.push_back(Json{{"EventNamespace", "custom"}, {"Name", "bench_event"}, {"Payload", payload}});
  // Serialised once before the loop, so each request sends the same bytes and the cost of building
  // the JSON is not measured.
  const std::string body = Json{{"Events", events}}.dump();
  for (auto _ : state) {
    Engine::Net::HttpRequest request;
    request.Url = server.Server.BaseUrl() + "/Client/WriteTelemetryEvents";
    request.Headers = {{"X-Authorization", server.Ticket}};
    request.Body = body;
    if (Engine::Net::HttpClient::SendBlocking(request).Status != 200) state.SkipWithError("write refused");
  }
  // Counts events, not requests: 50 passes give 5,000 items.
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ServerTelemetryEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
