// deps: vidhouse_game
// The run of a world: the local backend's "CompleteAndCollectMission" and
// "Prestige" under 8 client threads (each iteration is one player's whole
// run: a goal collected, then the prestige it allows), and the game's
// prestige from PrestigeMethod until the reward is granted (headless, the
// level-up screen and the subscriber counter tapped through at once).
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/support/game_steps.h"
#include "backend/call_layer/percent_escape.h"
#include "backend/rules/run_rules.h"
#include "backend/save_game.h"
#include "core/prestige.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/net/http_client.h"
#include "game/game_app.h"
#include "meta/missions.h"
#include "screens/prestige/level_up_screen.h"
#include "screens/prestige/sub_counter_screen.h"
#include "screens/window_manager.h"
#include "bench/support/bench_server.h"
#include "server/local_server.h"

namespace {

using Json = nlohmann::json;

// One goal per run, no reward bundle: the run's own bookkeeping is measured.
void WriteRunTables(const std::filesystem::path& folder, Server::ServerSettings& settings) {
  const auto config = folder / "config";
  std::filesystem::create_directories(config / "tables");
  // Each stream is a temporary that closes at the end of its statement, so the tables are complete
  // on disk before the settings name their folder.
  std::ofstream(config / "title_data.json") << R"({"ConfigVersion": "1"})";
  std::ofstream(config / "tables" / "Worlds.json") << R"([{"Id": "main", "ConfigId": "main"}])";
  std::ofstream(config / "tables" / "WorldPrestige.json")
      << R"([{"WorldId": "main", "Prestige": 0, "PrestigeCost": 1, "MinSubs": 10, "SubModifier": 2.5}])";
  std::ofstream(config / "tables" / "Missions.json")
      << R"([{"Id": "m", "World": "main", "Prestige": 0, "MissionType": "CollectItem", "AmountRequired": 1}])";
  settings.ConfigFolder = config.string();
}

Bench::BenchServer& TheServer() {
  // Built by the first caller and shared by all client threads; the language makes the others wait
  // until construction ends.
  static Bench::BenchServer server("bench-run", WriteRunTables);
  return server;
}

Json Post(const std::string& path, const std::string& body) {
  Engine::Net::HttpRequest request;
  request.Url = TheServer().Server.BaseUrl() + path;
  request.Body = body;
  auto reply = Engine::Net::HttpClient::SendBlocking(request);
  // With exceptions off, a body that is not JSON gives a discarded value, which the callers catch
  // with is_object or is_string.
  return Json::parse(reply.Body, nullptr, false);
}

bool Function(const std::string& name, const Json& args) {
  // The reply is a JSON string that itself holds the envelope as JSON text, hence the second
  // parse.
  Json raw = Post("/api/" + name, Backend::PercentEscapeBody(args.dump()));
  if (!raw.is_string()) return false;
  Json envelope = Json::parse(raw.get<std::string>(), nullptr, false);
  // The is_object test must come first, since value() throws on anything else; a missing "Success"
  // counts as a failure.
  const bool ok = envelope.is_object() && envelope.value("Success", false);
  return ok;
}

void BM_ServerRunOfOneGoalAndAPrestige(benchmark::State& state) {
  // Shared by the threads and kept between calls of this function, so each thread's pass logs in
  // with a device id of its own and counts its prestiges from 0.
  static std::atomic<int> next{0};
  const std::string device = "bench-run-" + std::to_string(next++);
  Json login = Post("/Client/LoginWithCustomID", Json{{"CustomId", device}, {"CreateAccount", true}}.dump());
  const std::string ticket = login.is_object() ? login["data"].value("SessionTicket", "") : "";
  const std::string player = login.is_object() ? login["data"].value("PlayerId", "") : "";
  int count = 0;
  int64_t calls = 0, failures = 0;
  for (auto _ : state) {
    // The game states its saved count, as the call layer fills it.
    const Json base{{"SessionTicket", ticket}, {"WorldId", "main"}, {"Prestige", count}};
    Json collect = base;
    collect["MissionId"] = "m";
    collect["MissionProgress"] = 1;
    Json prestige = base;
    // The seed comes from the count before this prestige and the player's id, so it must be
    // computed before count goes up.
    prestige["Seed"] = Scripts::RunRules::PrestigeSeed(count, player);
    prestige["TotalViews"] = 1e6;
    // The goal is collected first because it is what allows the prestige; each call that fails
    // adds 1.
    failures += !Function("CompleteAndCollectMission", collect);
    failures += !Function("Prestige", prestige);
    calls += 2;
    ++count;
  }
  // Counters are summed over the threads, so this is the rate of all clients together.
  state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
  state.counters["failures"] = benchmark::Counter(static_cast<double>(failures));
}
// Wall time is used because a client mostly waits for its reply, which CPU time would leave out.
BENCHMARK(BM_ServerRunOfOneGoalAndAPrestige)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

std::filesystem::path GameData() {
  static const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vidhouse-bench-prestige";
  return dir;
}




void BM_GamePrestigeToRewardGranted(benchmark::State& state) {
  Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
  // Data left by an earlier run is removed before start-up, so the game begins from an empty
  // folder.
  std::filesystem::remove_all(GameData());
  if (!BenchSupport::BootToMainWorld(GameData())) {
    state.SkipWithError("start-up did not reach the main world");
    return;
  }
  int64_t frames = 0;
  for (auto _ : state) {
    // Reaching the goals is preparation, so the clock stands still until the prestige itself can
    // start.
    state.PauseTiming();
    if (!BenchSupport::ReachPrestige()) {
      state.SkipWithError("the goals did not allow a prestige");
      break;
    }
    state.ResumeTiming();
    auto* prestige = Scripts::Prestige::Instance();
    prestige->PrestigeMethod({}, false);
    // At most 4000 frames per prestige, so one that never finishes ends the wait instead of
    // hanging; frames adds up over all iterations.
    for (int i = 0; i < 4000 && prestige->PrestigeInProgress; ++i, ++frames) {
      BenchSupport::TapPrestigeScreens();
      Engine::Application::Step();
    }
    if (prestige->PrestigeInProgress) state.SkipWithError("the prestige did not finish");
  }
  // The guard avoids dividing by zero when no iteration was run.
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations() ? state.iterations() : 1));
  Vidhouse::GameApp::Shutdown();
}
// A fixed count makes the library run the function once, with five prestiges in one started game,
// instead of starting it again to search for a count.
BENCHMARK(BM_GamePrestigeToRewardGranted)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
