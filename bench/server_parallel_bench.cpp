// deps: vidhouse_server vidhouse_engine httplib::httplib
// The local backend under parallel load, beside a bare hello-world server on
// the same HTTP library in the same run: each client thread keeps one
// connection alive and calls as fast as answers come. Prints calls/s, p50,
// p99 and the share of the bare server's rate, for 1 to 16 client threads,
// and the machine's load average after each thread count.
//   bench_server_parallel [seconds per case, default 2] [only calls whose name holds this text]
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "backend/call_layer/percent_escape.h"
#include "bench/support/load_driver.h"
#include "engine/core/log.h"
#include "server/local_server.h"

namespace {

using Json = nlohmann::json;

std::string LoginTicket(httplib::Client& client, const std::string& id) {
  auto r = client.Post("/Client/LoginWithCustomID", Json{{"CustomId", id}, {"CreateAccount", true}}.dump(),
                       "application/json");
  if (!r || r->status != 200) return {};
  return Json::parse(r->body)["data"].value("SessionTicket", "");
}

// The library's listen backlog is 5: 16 clients connecting at once would
// wait a second for retried connections. Ours is raised; so is the bare one.
struct BareServer : httplib::Server {
  void RaiseBacklog() { ::listen(svr_sock_, 1024); }
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  const std::string only = argc > 2 ? argv[2] : "";
  const auto duration = std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);

  BareServer bare;
  bare.Post("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  bare.set_tcp_nodelay(true);
  bare.set_keep_alive_max_count(1000000);  // the same kept-alive connections as ours
  // As many connection threads as ours: with the library's default (one per
  // core) 16 kept-alive clients would queue for a thread.
  bare.new_task_queue = [] { return new httplib::ThreadPool(64); };
  const int barePort = bare.bind_to_any_port("127.0.0.1");
  bare.RaiseBacklog();
  std::thread bareThread([&] { bare.listen_after_bind(); });

  const auto folder = std::filesystem::temp_directory_path() / ("vidhouse-parallel-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Server::LocalServer server;
  Server::ServerSettings settings;
  settings.DatabasePath = (folder / "backend.sqlite").string();
  if (!server.Start(settings)) return 1;

  std::vector<std::string> tickets(16);
  {
    httplib::Client setup = BenchLoad::MakeClient("127.0.0.1", server.Port());
    for (size_t i = 0; i < tickets.size(); ++i) {
      tickets[i] = LoginTicket(setup, "parallel-" + std::to_string(i));
      setup.Post("/Client/UpdateUserData", {{"X-Authorization", tickets[i]}},
                 Json{{"Data", {{"Global_Data", std::string(2048, 'x')}}}}.dump(), "application/json");
    }
  }
  const std::string clockBody = Backend::PercentEscapeBody(R"({"GameVersion":"1.0.0"})");
  const std::string scriptBody = Json{{"FunctionName", "GetServerTime"}, {"FunctionParameter", Json::object()}}.dump();
  const std::string readBody = Json{{"Keys", {"Global_Data"}}}.dump();

  struct Case {
    const char* Name;
    bool Bare;
    BenchLoad::Call Call;
  };
  auto post = [](httplib::Client& c, const char* path, const std::string& body, const std::string& ticket) {
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace("X-Authorization", ticket);
    auto r = c.Post(path, headers, body, "application/json");
    return r && r->status == 200;
  };
  const std::vector<Case> cases = {
      {"bare hello-world", true, [&](httplib::Client& c, int, int64_t) { return post(c, "/hello", "{}", ""); }},
      {"anonymous clock call", false,
       [&](httplib::Client& c, int, int64_t) { return post(c, "/api/GetServerTime", clockBody, ""); }},
      {"script call (signed in)", false,
       [&](httplib::Client& c, int t, int64_t) { return post(c, "/Client/ExecuteCloudScript", scriptBody, tickets[t]); }},
      {"player-data read (signed in)", false,
       [&](httplib::Client& c, int t, int64_t) { return post(c, "/Client/GetUserData", readBody, tickets[t]); }},
      {"2 KB player-data write", false,
       [&](httplib::Client& c, int t, int64_t n) {
         const std::string body =
             Json{{"Data", {{"Global_Data", std::to_string(n) + std::string(2040, 'x')}}}}.dump();
         return post(c, "/Client/UpdateUserData", body, tickets[t]);
       }},
  };

  // The machine's load moves by the second, so the cases take turns in short
  // slices (bare, then each call, again and again) and each sees the same
  // load as the bare server it is compared with.
  constexpr int kRounds = 8;
  const auto slice = std::max(std::chrono::milliseconds(50), duration / kRounds);
  std::vector<const Case*> chosen;
  for (const auto& c : cases) {
    if (c.Bare || only.empty() || std::string(c.Name).find(only) != std::string::npos) chosen.push_back(&c);
  }
  std::printf("%-30s %7s %10s %8s %8s %8s %6s\n", "call", "threads", "calls/s", "p50 ms", "p99 ms", "of bare", "fails");
  for (int threads : {1, 2, 4, 8, 16}) {
    std::vector<BenchLoad::Samples> samples(chosen.size());
    for (int round = 0; round < kRounds; ++round) {
      for (size_t i = 0; i < chosen.size(); ++i) {
        const int port = chosen[i]->Bare ? barePort : server.Port();
        samples[i].Add(BenchLoad::DriveSamples("127.0.0.1", port, threads, slice, chosen[i]->Call));
      }
    }
    double bareRate = 0;
    for (size_t i = 0; i < chosen.size(); ++i) {
      const BenchLoad::Figures f = BenchLoad::Summarise(std::move(samples[i]));
      if (chosen[i]->Bare) bareRate = f.CallsPerSecond;
      std::printf("%-30s %7d %10.0f %8.3f %8.3f %8.2f %6lld\n", chosen[i]->Name, threads, f.CallsPerSecond, f.P50Ms,
                  f.P99Ms, bareRate > 0 ? f.CallsPerSecond / bareRate : 0.0, static_cast<long long>(f.Failures));
    }
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) > 0) std::printf("  (load average %.1f)\n", load[0]);
    std::fflush(stdout);
  }
  server.Stop();
  bare.stop();
  bareThread.join();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
