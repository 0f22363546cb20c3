// deps: vidhouse_server vidhouse_engine httplib::httplib
// A soak of the local backend: 8 client threads each log in, write and read
// back, over and over, for a bounded time; then the same load with 200 slow
// peers trickling header bytes at the server and 1,000 idle connections held
// open (both come back when the server cuts them off, as stubborn peers
// would). Prints calls/s, p99 and the slowest call for each phase, and checks
// at the end that every acknowledged write reads back.
//   bench_server_soak [seconds per phase, default 10]
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "bench/support/load_driver.h"
#include "engine/core/log.h"
#include "server/local_server.h"

namespace {

using Json = nlohmann::json;
constexpr int kThreads = 8;

struct PlayerState {
  std::string Ticket;
  int64_t LastAcknowledged = -1;
  int64_t Mismatches = 0;
};

bool Post(httplib::Client& c, const char* path, const Json& body, const std::string& ticket, Json* out = nullptr) {
  httplib::Headers headers;
  if (!ticket.empty()) headers.emplace("X-Authorization", ticket);
  auto r = c.Post(path, headers, body.dump(), "application/json");
  if (!r || r->status != 200) return false;
  if (out) *out = Json::parse(r->body, nullptr, false);
  return true;
}

int64_t ReadBack(httplib::Client& c, const std::string& ticket) {
  Json reply;
  if (!Post(c, "/Client/GetUserData", Json{{"Keys", {"Soak"}}}, ticket, &reply) || !reply.is_object()) return -2;
  const Json& data = reply["data"]["Data"];
  if (!data.contains("Soak")) return -1;
  return std::stoll(data["Soak"]["Value"].get<std::string>());
}

// Login, write, read: one step per call, so latencies are per call.
bool Step(httplib::Client& c, int thread, int64_t n, PlayerState& state) {
  switch (n % 3) {
    case 0: {
      Json reply;
      if (!Post(c, "/Client/LoginWithCustomID", Json{{"CustomId", "soak-" + std::to_string(thread)}, {"CreateAccount", true}},
                "", &reply))
        return false;
      state.Ticket = reply["data"].value("SessionTicket", "");
      return !state.Ticket.empty();
    }
    case 1: {
      const Json data{{"Soak", std::to_string(n)}, {"Blob", std::string(2048, 'a' + thread)}};
      if (!Post(c, "/Client/UpdateUserData", Json{{"Data", data}}, state.Ticket)) return false;
      state.LastAcknowledged = n;
      return true;
    }
    default: {
      const int64_t value = ReadBack(c, state.Ticket);
      if (value != state.LastAcknowledged) ++state.Mismatches;
      return value >= -1;
    }
  }
}

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

constexpr const char* kTrickleStart = "POST /Client/GetUserData HTTP/1.1\r\nHost: x\r\n";

// Hostile peers, held for as long as the object lives. Tricklers send a
// request line, then a header byte every half second; idle peers connect
// and send nothing. Whoever the server cuts off connects again.
class HostilePeers {
 public:
  HostilePeers(int port, int tricklers, int idle) : port_(port) {
    for (int i = 0; i < tricklers; ++i) slow_.push_back(Open(true));
    for (int i = 0; i < idle; ++i) idle_.push_back(Open(false));
    thread_ = std::thread([this] {
      while (!stop_) {
        for (int& fd : slow_) {
          if (fd < 0 || ::send(fd, "X", 1, MSG_NOSIGNAL) != 1) Reopen(fd, true);
        }
        for (int& fd : idle_) {
          pollfd p{fd, POLLIN, 0};
          if (fd < 0 || ::poll(&p, 1, 0) > 0) Reopen(fd, false);  // closed by the server
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
    });
  }
  ~HostilePeers() {
    stop_ = true;
    thread_.join();
    for (int fd : slow_) ::close(fd);
    for (int fd : idle_) ::close(fd);
  }
  int Reconnects() const { return reconnects_; }

 private:
  int Open(bool trickle) const {
    const int fd = Connect(port_);
    if (fd >= 0 && trickle) ::send(fd, kTrickleStart, std::strlen(kTrickleStart), MSG_NOSIGNAL);
    return fd;
  }
  void Reopen(int& fd, bool trickle) {
    if (fd >= 0) ::close(fd);
    fd = Open(trickle);
    ++reconnects_;
  }

  int port_;
  std::vector<int> slow_, idle_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reconnects_{0};
};

// Two descriptors per hostile connection live in this one process.
void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const auto duration = std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
  RaiseOpenFileLimit();
  const auto folder = std::filesystem::temp_directory_path() / ("vidhouse-soak-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Server::LocalServer server;
  Server::ServerSettings settings;
  settings.DatabasePath = (folder / "backend.sqlite").string();
  if (!server.Start(settings)) return 1;

  std::vector<PlayerState> players(kThreads);
  auto call = [&](httplib::Client& c, int t, int64_t n) { return Step(c, t, n, players[static_cast<size_t>(t)]); };
  // Each phase's calls go on from where the last left off (n restarts, so values are offset).
  int64_t offset = 0;
  auto phase = [&](const char* name) {
    const int64_t base = offset;
    auto offsetCall = [&, base](httplib::Client& c, int t, int64_t n) { return call(c, t, base + n); };
    const BenchLoad::Figures f = BenchLoad::Drive("127.0.0.1", server.Port(), kThreads, duration, offsetCall);
    offset += 3'000'000'000LL;
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("%-48s %8.0f calls/s   p50 %7.3f ms   p99 %7.3f ms   max %8.3f ms   failures %lld   (load average %.1f)\n",
                name, f.CallsPerSecond, f.P50Ms, f.P99Ms, f.MaxMs, static_cast<long long>(f.Failures), load[0]);
    std::fflush(stdout);
  };
  phase("login + write + read, 8 threads");
  {
    HostilePeers hostile(server.Port(), 200, 1000);
    phase("the same, 200 trickling and 1,000 idle peers");
    std::printf("%-48s %d reconnects after being cut off\n", "hostile peers", hostile.Reconnects());
  }

  // Every acknowledged write reads back.
  httplib::Client check = BenchLoad::MakeClient("127.0.0.1", server.Port());
  int64_t lost = 0, mismatches = 0;
  for (int t = 0; t < kThreads; ++t) {
    PlayerState& p = players[static_cast<size_t>(t)];
    mismatches += p.Mismatches;
    if (p.LastAcknowledged >= 0 && ReadBack(check, p.Ticket) != p.LastAcknowledged) ++lost;
  }
  std::printf("final check: %lld of %d players' last acknowledged write missing; %lld read-backs disagreed\n",
              static_cast<long long>(lost), kThreads, static_cast<long long>(mismatches));
  server.Stop();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return lost == 0 && mismatches == 0 ? 0 : 1;
}
