// The HTTP side under hostile peers: trickling, idle and too many
// connections, odd bodies and request lines, kept-alive connections, a
// second server on the same port.
#include "tests/server/server_fixture.h"
#include "tests/server/hold_gate.h"

#include <httplib.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace ServerTests {
namespace {

int ConnectRaw(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when the server closed `fd` (or reset it) within `limit`.
bool ClosedByServer(int fd, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return true;
    }
  }
  return false;
}

// The backlog of the socket listening on `port`, as the kernel reports it
// (sock_diag: a listening socket's write-queue figure is its backlog); -1 if not found.
int ListenBacklog(int port) {
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM, NETLINK_SOCK_DIAG);
  if (fd < 0) return -1;
  struct {
    nlmsghdr Header;
    inet_diag_req_v2 Request;
  } message{};
  message.Header.nlmsg_len = sizeof message;
  message.Header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.Header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  message.Request.sdiag_family = AF_INET;
  message.Request.sdiag_protocol = IPPROTO_TCP;
  message.Request.idiag_states = 1u << 10;  // TCP_LISTEN
  int backlog = -1;
  if (::send(fd, &message, sizeof message, 0) == static_cast<ssize_t>(sizeof message)) {
    alignas(nlmsghdr) char buffer[16384];
    bool done = false;
    while (!done) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, static_cast<unsigned>(n)); h = NLMSG_NEXT(h, n)) {
        if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
          done = true;
          break;
        }
        const auto* diag = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
        if (ntohs(diag->id.idiag_sport) == port) backlog = static_cast<int>(diag->idiag_wqueue);
      }
    }
  }
  ::close(fd);
  return backlog;
}

// What arrives on `fd` until `needle` has been seen `count` times, or `limit` passes.
std::string ReceiveUntil(int fd, const std::string& needle, int count, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  std::string text;
  auto seen = [&] {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  };
  char buffer[4096];
  while (seen() < count && std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

bool SendText(int fd, const std::string& text) {
  return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

class ServerConnectionsTest : public ServerFixture {
 protected:
  TestSupport::LogCapture log;
};

// Peers that send a request line and then a header byte now and then.
class Tricklers {
 public:
  Tricklers(int port, int count) {
    for (int i = 0; i < count; ++i) {
      const int fd = ConnectRaw(port);
      if (fd < 0) continue;
      SendText(fd, "POST /Client/GetUserData HTTP/1.1\r\nHost: x\r\n");
      fds_.push_back(fd);
    }
    thread_ = std::thread([this] {
      while (!stop_) {
        for (int fd : fds_) ::send(fd, "X", 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    });
  }
  ~Tricklers() {
    stop_ = true;
    thread_.join();
    for (int fd : fds_) ::close(fd);
  }
  size_t Count() const { return fds_.size(); }

 private:
  std::vector<int> fds_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

// Connections that are opened and never used.
struct IdlePeers {
  IdlePeers(int port, int count) {
    for (int i = 0; i < count; ++i) {
      const int fd = ConnectRaw(port);
      if (fd >= 0) fds.push_back(fd);
    }
  }
  ~IdlePeers() {
    for (int fd : fds) ::close(fd);
  }
  std::vector<int> fds;
};

// A route that holds its request at a gate.
class HoldModule final : public Server::ServerModule {
 public:
  explicit HoldModule(HoldGate& gate) : gate_(gate) {}
  std::string_view Name() const override { return "hold"; }
  void Register(Server::ModuleRegistry& registry) override {
    registry.AddRoute("GET", "/test/hold", [this](Server::RouteContext&, const Server::HttpRequest&, Server::HttpResponse& r) {
      gate_.Wait();
      r.Body = "held";
    });
  }

 private:
  HoldGate& gate_;
};

TEST_F(ServerConnectionsTest, TricklingPeersAreCutOffAndDoNotStarveOthers) {
  Server::ServerSettings settings = Settings();
  settings.RequestReadSeconds = 1;
  ASSERT_TRUE(server.Start(settings));
  // More trickling peers than request workers (the fixture's 4).
  std::vector<int> peers;
  for (int i = 0; i < 12; ++i) {
    const int fd = ConnectRaw(server.Port());
    ASSERT_GE(fd, 0);
    const std::string start = "POST /Client/GetUserData HTTP/1.1\r\nHost: x\r\n";
    ASSERT_EQ(::send(fd, start.data(), start.size(), MSG_NOSIGNAL), static_cast<ssize_t>(start.size()));
    peers.push_back(fd);
  }
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    while (!stop) {
      for (int fd : peers) ::send(fd, "X", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  // Normal calls are answered meanwhile.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Function("GetServerTime", Json::object()).Body["Success"]) << i;
  // And every trickler is cut off although it never stopped sending.
  for (int fd : peers) EXPECT_TRUE(ClosedByServer(fd, std::chrono::seconds(15)));
  stop = true;
  trickle.join();
  for (int fd : peers) ::close(fd);
}

// More slow and idle peers than the server has threads: a peer that is
// sending its request, or keeping its connection open, must not hold one.
TEST_F(ServerConnectionsTest, SlowAndIdlePeersDoNotHoldOffNormalCalls) {
  StartServer();
  Tricklers slow(server.Port(), 100);
  IdlePeers idle(server.Port(), 200);
  ASSERT_EQ(slow.Count(), 100u);
  ASSERT_EQ(idle.fds.size(), 200u);
  for (int i = 0; i < 10; ++i) {
    const Reply r = Function("GetServerTime", Json::object());
    ASSERT_EQ(r.Status, 200) << "call " << i << " not answered while slow peers hold on";
    EXPECT_TRUE(r.Body["Success"]) << i;
  }
}

// Past its connection limit the server lets the longest-idle connections go
// to admit new ones.
TEST_F(ServerConnectionsTest, IdleConnectionsGiveWayUnderPressure) {
  Server::ServerSettings settings = Settings();
  settings.MaxConnections = 16;
  ASSERT_TRUE(server.Start(settings));
  IdlePeers idle(server.Port(), 40);
  ASSERT_EQ(idle.fds.size(), 40u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Function("GetServerTime", Json::object()).Status, 200) << i;
  // The first to come were the first to go.
  EXPECT_TRUE(ClosedByServer(idle.fds.front(), std::chrono::seconds(5)));
}

// When every connection is being answered, a newcomer is told so at once.
TEST_F(ServerConnectionsTest, ANewcomerGets503WhenEveryConnectionIsBusy) {
  Server::ServerSettings settings = Settings();
  settings.MaxConnections = 16;
  settings.RequestThreads = 16;
  HoldGate hold;
  std::vector<std::unique_ptr<Server::ServerModule>> extra;
  extra.push_back(std::make_unique<HoldModule>(hold));
  ASSERT_TRUE(server.Start(settings, std::move(extra)));
  std::vector<int> busy;
  for (int i = 0; i < 16; ++i) {
    const int fd = ConnectRaw(server.Port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendText(fd, "GET /test/hold HTTP/1.1\r\nHost: x\r\n\r\n"));
    busy.push_back(fd);
  }
  ASSERT_TRUE(hold.WaitForArrivals(16));
  const int late = ConnectRaw(server.Port());
  ASSERT_GE(late, 0);
  const std::string refused = ReceiveUntil(late, "}", 1, std::chrono::seconds(5));
  EXPECT_NE(refused.find("HTTP/1.1 503"), std::string::npos) << refused;
  EXPECT_NE(refused.find("ServiceUnavailable"), std::string::npos) << refused;
  ::close(late);
  hold.Open();
  for (int fd : busy) {
    EXPECT_NE(ReceiveUntil(fd, "held", 1, std::chrono::seconds(5)).find("held"), std::string::npos);
    ::close(fd);
  }
  EXPECT_EQ(Function("GetServerTime", Json::object()).Status, 200);
}

// A second server on a port in use must not start (the port's traffic
// would be split between the two, and with it every player's state).
TEST_F(ServerConnectionsTest, ASecondServerOnTheSamePortRefusesToStart) {
  StartServer();
  Server::LocalServer second;
  Server::ServerSettings settings = Settings();
  settings.DatabasePath = (dir.Path() / "second.sqlite").string();
  settings.Port = server.Port();
  EXPECT_FALSE(second.Start(settings));
  EXPECT_TRUE(log.Contains("already in use")) << "the log says why";
  EXPECT_EQ(Function("GetServerTime", Json::object()).Status, 200);
}

// The same from the command line: the process ends at once and says why.
TEST_F(ServerConnectionsTest, TheServerProgramRefusesAPortInUse) {
  StartServer();
  const std::string binary = std::string(VIDHOUSE_TEST_BUILD_DIR) + "/server/vidhouse-server";
  ASSERT_TRUE(std::filesystem::exists(binary)) << binary;
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const std::string listen = "127.0.0.1:" + std::to_string(server.Port());
  const std::string database = (dir.Path() / "second.sqlite").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::execl(binary.c_str(), binary.c_str(), "--listen", listen.c_str(), "--database", database.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  ASSERT_GT(pid, 0);
  std::string output;
  char buffer[4096];
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "the second server kept running: " << output;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
  EXPECT_NE(output.find("already in use"), std::string::npos) << output;
}

TEST_F(ServerConnectionsTest, RefusalsNameTheirCause) {
  StartServer();
  auto [player, ticket] = LoginDevice("names-device");
  httplib::Client client("127.0.0.1", server.Port());
  client.set_read_timeout(5, 0);
  struct Case {
    const char* What;
    std::function<httplib::Result()> Send;
    int Status;
    const char* Error;
    const char* MessageFragment;
  };
  const std::string bigForm = Backend::PercentEscapeBody(Json{{"Pad", std::string(100'000, 'a')}}.dump());
  const std::vector<Case> cases = {
      {"multipart body",
       [&] {
         httplib::MultipartFormDataItems items = {{"CustomId", "abc", "", ""}};
         return client.Post("/Client/LoginWithCustomID", items);
       },
       415, "UnsupportedMediaType", "Multipart"},
      {"10 KB continuation token",
       [&] { return client.Get(("/content/?list-type=2&continuation-token=" + std::string(10'000, 'x')).c_str()); },
       414, "RequestTooLarge", "request line"},
      {"body over the limit",
       [&] {
         return client.Post("/Client/UpdateUserData", std::string(server.Settings().MaxBodyBytes + 10, ' '),
                            "application/json");
       },
       413, "RequestTooLarge", "4194304 bytes"},
      {"unknown path", [&] { return client.Post("/no/such/thing", "{}", "application/json"); }, 404, "NotFound",
       "/no/such/thing"},
  };
  for (const auto& c : cases) {
    auto r = c.Send();
    ASSERT_TRUE(r) << c.What;
    EXPECT_EQ(r->status, c.Status) << c.What;
    Json body = Json::parse(r->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << c.What << " " << r->body;
    EXPECT_EQ(body.value("error", ""), c.Error) << c.What << " " << r->body;
    EXPECT_NE(body.value("errorMessage", "").find(c.MessageFragment), std::string::npos) << c.What << " " << r->body;
    EXPECT_NE(body.value("status", ""), "InternalServerError") << c.What;
  }
  // A form-encoded body far over 8 KB but within the limit is read like any other.
  auto form = client.Post("/api/GetServerTime", bigForm, "application/x-www-form-urlencoded");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 200) << form->body;
}

TEST_F(ServerConnectionsTest, AKeptAliveConnectionServesManyRequests) {
  StartServer();
  httplib::Client client("127.0.0.1", server.Port());
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  client.set_read_timeout(5, 0);
  int sockets = 0;
  client.set_socket_options([&](int) { ++sockets; });
  for (int i = 0; i < 20; ++i) {
    auto r = client.Post("/api/GetServerTime", "%7b%7d", "application/json");
    ASSERT_TRUE(r) << i;
    EXPECT_EQ(r->status, 200) << i;
  }
  EXPECT_EQ(sockets, 1);
}

// Replies are gathered and sent when a request is done: whatever the server
// wrote before it waits for more of a request must still reach the peer.
TEST_F(ServerConnectionsTest, RepliesWrittenInPiecesReachThePeerWhole) {
  StartServer();
  auto [player, ticket] = LoginDevice("pieces-device");
  const std::string args = Backend::PercentEscapeBody(R"({"GameVersion":"1.0.0"})");
  const std::string head = "POST /api/GetServerTime HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                           "Content-Length: " + std::to_string(args.size()) + "\r\n";

  // "100 Continue" comes before the body is sent, not after it.
  const int waiting = ConnectRaw(server.Port());
  ASSERT_GE(waiting, 0);
  ASSERT_TRUE(SendText(waiting, head + "Expect: 100-continue\r\n\r\n"));
  EXPECT_NE(ReceiveUntil(waiting, "100 Continue", 1, std::chrono::seconds(3)).find("100 Continue"), std::string::npos);
  ASSERT_TRUE(SendText(waiting, args));
  const std::string answered = ReceiveUntil(waiting, "Success", 1, std::chrono::seconds(3));
  EXPECT_NE(answered.find("200 OK"), std::string::npos) << answered;
  ::close(waiting);

  // Two requests in one packet: two replies, in order.
  const int pipelined = ConnectRaw(server.Port());
  ASSERT_GE(pipelined, 0);
  ASSERT_TRUE(SendText(pipelined, head + "\r\n" + args + head + "Connection: close\r\n\r\n" + args));
  const std::string both = ReceiveUntil(pipelined, "HTTP/1.1 200 OK", 2, std::chrono::seconds(3));
  const size_t first = both.find("HTTP/1.1 200 OK");
  ASSERT_NE(first, std::string::npos) << both;
  EXPECT_NE(both.find("HTTP/1.1 200 OK", first + 1), std::string::npos) << both;
  EXPECT_TRUE(ClosedByServer(pipelined, std::chrono::seconds(3)));
  ::close(pipelined);

  // A reply larger than what is gathered at once arrives intact.
  std::string big(300'000, 'b');
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  ASSERT_EQ(Client("UpdateUserData", Json{{"Data", {{"Big", big}}}}, ticket).Status, 200);
  const Reply read = Client("GetUserData", Json{{"Keys", {"Big"}}}, ticket);
  ASSERT_EQ(read.Status, 200);
  EXPECT_EQ(read.Body["data"]["Data"]["Big"]["Value"], big);
}

TEST_F(ServerConnectionsTest, TheListenBacklogIsRaised) {
  StartServer();
  const int backlog = ListenBacklog(server.Port());
  ASSERT_NE(backlog, -1) << "no listening socket found";
  // The kernel caps it at somaxconn (4096 by default); the library's own is 5.
  EXPECT_GE(backlog, 128);
}

}  // namespace
}  // namespace ServerTests
