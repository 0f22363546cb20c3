// deps: vidhouse_server vidhouse_engine
// Round trips to the local backend on loopback, as the game makes them (a new
// connection per request): server functions through the function host, and
// player-data writes (one SQLite transaction each). Reports requests per
// second and the p50 / p99 latency (per thread, averaged over the threads).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/call_layer/percent_escape.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "bench/support/bench_server.h"
#include "server/local_server.h"

namespace {

using Json = nlohmann::json;

Bench::BenchServer& TheServer() {
  static Bench::BenchServer server("bench");
  return server;
}

std::string Login(const std::string& id) {
  Engine::Net::HttpRequest request;
  request.Url = TheServer().Server.BaseUrl() + "/Client/LoginWithCustomID";
  request.Body = Json{{"CustomId", id}, {"CreateAccount", true}}.dump();
  auto reply = Engine::Net::HttpClient::SendBlocking(request);
  auto json = Json::parse(reply.Body, nullptr, false);
  return json.is_object() ? json["data"].value("SessionTicket", "") : "";
}

void ReportLatencies(benchmark::State& state, std::vector<double>& micros, int64_t failures) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))]; };
  state.counters["p50_us"] = benchmark::Counter(at(0.50), benchmark::Counter::kAvgThreads);
  state.counters["p99_us"] = benchmark::Counter(at(0.99), benchmark::Counter::kAvgThreads);
  state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(micros.size()), benchmark::Counter::kIsRate);
  state.counters["failures"] = benchmark::Counter(static_cast<double>(failures));
}

template <class MakeRequest>
void RunRoundTrips(benchmark::State& state, MakeRequest&& make) {
  std::vector<double> micros;
  micros.reserve(4096);
  int64_t failures = 0;
  Engine::Net::HttpRequest request = make();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto reply = Engine::Net::HttpClient::SendBlocking(request);
    const auto end = std::chrono::steady_clock::now();
    if (reply.NetworkError || reply.Status != 200) ++failures;
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  ReportLatencies(state, micros, failures);
}

// "GetServerTime" through the function host: escaped body, doubly encoded reply.
void BM_ServerFunction_GetServerTime(benchmark::State& state) {
  RunRoundTrips(state, [] {
    Engine::Net::HttpRequest request;
    request.Url = TheServer().Server.FunctionUrl() + "/GetServerTime";
    request.Body = Backend::PercentEscapeBody(R"({"GameVersion":"1.0.0","MainCatalogVersion":"main","Prestige":0})");
    return request;
  });
}
BENCHMARK(BM_ServerFunction_GetServerTime)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

// A server script run for a signed-in player (ticket check, dispatch, envelope).
void BM_ServerScript_GetServerTime(benchmark::State& state) {
  static std::atomic<int> next{0};
  RunRoundTrips(state, [] {
    Engine::Net::HttpRequest request;
    request.Url = TheServer().Server.BaseUrl() + "/Client/ExecuteCloudScript";
    request.Headers = {{"X-Authorization", Login("bench-script-" + std::to_string(next++))}};
    request.Body = Json{{"FunctionName", "GetServerTime"}, {"FunctionParameter", Json::object()}}.dump();
    return request;
  });
}
BENCHMARK(BM_ServerScript_GetServerTime)->Threads(8)->UseRealTime()->MinTime(2.0);

// A player-data write of one 2 KB record: one write transaction per request.
void BM_ClientRequest_UpdateUserData(benchmark::State& state) {
  static std::atomic<int> next{0};
  RunRoundTrips(state, [] {
    Engine::Net::HttpRequest request;
    request.Url = TheServer().Server.BaseUrl() + "/Client/UpdateUserData";
    request.Headers = {{"X-Authorization", Login("bench-writer-" + std::to_string(next++))}};
    request.Body = Json{{"Data", {{"Global_Data", std::string(2048, 'x')}}}}.dump();
    return request;
  });
}
BENCHMARK(BM_ClientRequest_UpdateUserData)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
