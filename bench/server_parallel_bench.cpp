// deps: vidhouse_server vidhouse_core_items vidhouse_engine httplib::httplib
// The local backend under parallel load, beside a bare hello-world server on
// the same HTTP library in the same run: each client thread keeps one
// connection alive and calls as fast as answers come. Prints calls/s, p50,
// p99 and the share of the bare server's rate, for 1 to 16 client threads,
// and the machine's load average after each thread count. The granting and
// fetching calls run on the sample configuration: "ProcessItems" opens one
// crate per call, "FetchInventory" reads a 1,000-item inventory, and the 2 KB
// writes run once more while two other players fetch 10,000 items each
// without pause.
//   bench_server_parallel [seconds per case, default 2] [only calls whose name holds this text]
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "backend/call_layer/percent_escape.h"
#include "backend/items/purchase_date.h"
#include "bench/support/bench_grants.h"
#include "bench/support/load_driver.h"
#include "engine/core/log.h"
#include "server/items/item_grants.h"
#include "server/items/server_catalog.h"
#include "server/local_server.h"
#include "toolkit/backend_extensions.h"

namespace {

using Json = nlohmann::json;

struct Player {
  std::string Id, Ticket;
};

Player Login(httplib::Client& client, const std::string& id) {
  auto r = client.Post("/Client/LoginWithCustomID", Json{{"CustomId", id}, {"CreateAccount", true}}.dump(),
                       "application/json");
  if (!r || r->status != 200) return {};
  const Json data = Json::parse(r->body)["data"];
  return {data.value("PlayerId", ""), data.value("SessionTicket", "")};
}


Json CallFunction(httplib::Client& client, const std::string& name, Json args, const std::string& ticket) {
  args["SessionTicket"] = ticket;
  args["ConfigVersion"] = 1;
  auto r = client.Post(("/api/" + name).c_str(), Backend::PercentEscapeBody(args.dump()), "application/json");
  if (!r || r->status != 200) return nullptr;
  Json outer = Json::parse(r->body, nullptr, false);
  return outer.is_string() ? Json::parse(outer.get<std::string>(), nullptr, false) : Json();
}

// A fetch answered in full, checked without reading the reply into a tree
// (that would cost the client more than the server). Like the game, it does
// not ask for a compressed reply (the library would compress 150 KB per call).
bool Fetched(httplib::Client& client, const std::string& ticket, size_t items) {
  client.set_decompress(false);
  const std::string args = Backend::PercentEscapeBody(Json{{"SessionTicket", ticket}, {"ConfigVersion", 1}}.dump());
  auto r = client.Post("/api/FetchInventory", args, "application/json");
  if (!r || r->status != 200 || r->body.find(R"(\"Success\":true)") == std::string::npos) return false;
  size_t instances = 0;
  for (size_t at = r->body.find("ItemInstanceId"); at != std::string::npos; at = r->body.find("ItemInstanceId", at + 1)) {
    ++instances;
  }
  return instances == items;
}

// A player's unopened crates, each with the seed the device would send.
struct Crates {
  std::string Ticket;  // the opener's
  std::vector<std::string> Ids;
  std::vector<uint32_t> Seeds;
  std::atomic<size_t> Next{0};
};

void GiveCrates(httplib::Client& client, const std::string& playerId, const std::string& ticket, int count,
                Crates& crates) {
  for (int given = 0; given < count; given += 1000) {
    const Json r = CallFunction(client, "BenchGive", Json{{"ItemId", "RareCrate"}, {"Count", 1000}}, ticket);
    if (!r.is_object() || !r.value("Success", false)) return;
    for (const auto& i : r["Payload"]["Instances"]) {
      const auto ticks = Scripts::Orrindale::BackendExtensions::ParsePurchaseDateTicks(i["Date"].get<std::string>());
      crates.Ids.push_back(i["Id"]);
      crates.Seeds.push_back(
          Scripts::Orrindale::BackendExtensions::GetStableHashcode({ticks, "RareCrate"}, playerId));
    }
  }
}

// Players fetching their whole inventory without pause, while other calls are measured.
class Fetchers {
 public:
  Fetchers(int port, const std::vector<Player>& players) {
    for (const Player& p : players) {
      threads_.emplace_back([this, port, p] {
        httplib::Client client = BenchLoad::MakeClient("127.0.0.1", port);
        while (!stop_) {
          if (Fetched(client, p.Ticket, 10'000)) ++fetches_;
        }
      });
    }
  }
  ~Fetchers() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  int64_t Fetches() const { return fetches_; }

 private:
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> fetches_{0};
};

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
  settings.ConfigFolder = Bench::SampleConfigFolder().string();
  std::vector<std::unique_ptr<Server::ServerModule>> extra;
  extra.push_back(std::make_unique<Bench::BenchGrants>());
  if (!server.Start(settings, std::move(extra))) return 1;

  const bool items = only.empty() || std::string("ProcessItems FetchInventory 2 KB").find(only) != std::string::npos;
  std::vector<std::string> tickets(16);
  // One crate opener per client thread of each thread count (1 + 2 + 4 + 8 + 16).
  const std::vector<int> threadCounts = {1, 2, 4, 8, 16};
  std::vector<Crates> crates(31);
  Player fetcher, big[2];
  {
    httplib::Client setup = BenchLoad::MakeClient("127.0.0.1", server.Port());
    setup.set_read_timeout(120, 0);
    for (size_t i = 0; i < tickets.size(); ++i) {
      const Player p = Login(setup, "parallel-" + std::to_string(i));
      tickets[i] = p.Ticket;
      setup.Post("/Client/UpdateUserData", {{"X-Authorization", tickets[i]}},
                 Json{{"Data", {{"Global_Data", std::string(2048, 'x')}}}}.dump(), "application/json");
    }
    // Crate openers of their own (no player data), with enough crates that
    // no client thread runs out at 5,000 openings a second.
    const bool opening = only.empty() || std::string("ProcessItems").find(only) != std::string::npos;
    for (size_t i = 0; items && opening && i < crates.size(); ++i) {
      const Player p = Login(setup, "parallel-open-" + std::to_string(i));
      crates[i].Ticket = p.Ticket;
      GiveCrates(setup, p.Id, p.Ticket, static_cast<int>(seconds * 5000) + 1000, crates[i]);
    }
    if (items) {
      fetcher = Login(setup, "parallel-fetch-1000");
      CallFunction(setup, "BenchGive", Json{{"ItemId", "RareCrate"}, {"Count", 1000}}, fetcher.Ticket);
      for (int b = 0; b < 2; ++b) {
        big[b] = Login(setup, "parallel-fetch-10000-" + std::to_string(b));
        for (int k = 0; k < 10; ++k) CallFunction(setup, "BenchGive", Json{{"ItemId", "RareCrate"}, {"Count", 1000}}, big[b].Ticket);
      }
    }
  }
  const std::string clockBody = Backend::PercentEscapeBody(R"({"GameVersion":"1.0.0"})");
  const std::string scriptBody = Json{{"FunctionName", "GetServerTime"}, {"FunctionParameter", Json::object()}}.dump();
  const std::string readBody = Json{{"Keys", {"Global_Data"}}}.dump();

  struct Case {
    const char* Name;
    bool Bare;
    BenchLoad::Call Call;
    bool WithFetchers = false;  // two 10,000-item players fetch meanwhile
  };
  auto post = [](httplib::Client& c, const char* path, const std::string& body, const std::string& ticket) {
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace("X-Authorization", ticket);
    auto r = c.Post(path, headers, body, "application/json");
    return r && r->status == 200;
  };
  int firstOpener = 0;  // the crate opener of each thread count's first client thread
  const BenchLoad::Call write2k = [&](httplib::Client& c, int t, int64_t n) {
    const std::string body = Json{{"Data", {{"Global_Data", std::to_string(n) + std::string(2040, 'x')}}}}.dump();
    return post(c, "/Client/UpdateUserData", body, tickets[t]);
  };
  const std::vector<Case> cases = {
      {"bare hello-world", true, [&](httplib::Client& c, int, int64_t) { return post(c, "/hello", "{}", ""); }},
      {"anonymous clock call", false,
       [&](httplib::Client& c, int, int64_t) { return post(c, "/api/GetServerTime", clockBody, ""); }},
      {"script call (signed in)", false,
       [&](httplib::Client& c, int t, int64_t) { return post(c, "/Client/ExecuteCloudScript", scriptBody, tickets[t]); }},
      {"player-data read (signed in)", false,
       [&](httplib::Client& c, int t, int64_t) { return post(c, "/Client/GetUserData", readBody, tickets[t]); }},
      {"2 KB player-data write", false, write2k},
      {"ProcessItems (one crate)", false,
       [&](httplib::Client& c, int t, int64_t) {
         Crates& mine = crates[static_cast<size_t>(firstOpener + t)];
         const size_t at = mine.Next++;
         if (at >= mine.Ids.size()) {  // out of crates: the figure is void (see the failures)
           std::this_thread::sleep_for(std::chrono::milliseconds(1));
           return false;
         }
         const Json r = CallFunction(
             c, "ProcessItems",
             Json{{"ItemInstanceIds", {mine.Ids[at]}}, {"Seed", mine.Seeds[at]}, {"MainCatalogVersion", "main"}},
             mine.Ticket);
         return r.is_object() && r.value("Success", false);
       }},
      {"FetchInventory (1,000 items)", false,
       [&](httplib::Client& c, int, int64_t) {
         return Fetched(c, fetcher.Ticket, 1000);
       }},
      {"2 KB write, 2 fetching 10k", false, write2k, true},
  };

  // The machine's load moves by the second, so the cases take turns in short
  // slices (bare, then each call, again and again) and each sees the same
  // load as the bare server it is compared with.
  constexpr int kRounds = 8;
  const auto slice = std::max(std::chrono::milliseconds(50), duration / kRounds);
  std::vector<const Case*> chosen;
  for (const auto& c : cases) {
    const bool needsItems = c.WithFetchers || std::string(c.Name).find("Items") != std::string::npos ||
                            std::string(c.Name).find("Inventory") != std::string::npos;
    if (needsItems && !items) continue;
    if (c.Bare || only.empty() || std::string(c.Name).find(only) != std::string::npos) chosen.push_back(&c);
  }
  std::printf("%-30s %7s %10s %8s %8s %8s %6s\n", "call", "threads", "calls/s", "p50 ms", "p99 ms", "of bare", "fails");
  for (int threads : threadCounts) {
    std::vector<BenchLoad::Samples> samples(chosen.size());
    for (int round = 0; round < kRounds; ++round) {
      for (size_t i = 0; i < chosen.size(); ++i) {
        const int port = chosen[i]->Bare ? barePort : server.Port();
        std::optional<Fetchers> fetching;
        if (chosen[i]->WithFetchers) fetching.emplace(server.Port(), std::vector<Player>{big[0], big[1]});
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
    firstOpener += threads;
    std::fflush(stdout);
  }
  server.Stop();
  bare.stop();
  bareThread.join();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
