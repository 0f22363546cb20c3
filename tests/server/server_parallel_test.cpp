// Requests in parallel: reads meet inside handlers at once, writes grouped
// into one commit keep or lose only their own work, and an acknowledged
// write survives the server being killed.
#include "tests/server/server_fixture.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "server/core/player_store.h"

namespace ServerTests {
namespace {

// "Meet": waits inside its handler until `Expected` calls are inside at
// once (or gives up after a few seconds). Only parallel requests can meet.
// "WriteOrRefuse": writes a read-only key, then keeps or refuses it.
class ParallelModule final : public Server::ServerModule {
 public:
  // Used both for the wait in the handler and for the number of requests the test sends. With
  // fewer requests than this, the first callers would wait out the five seconds and fail.
  static constexpr int Expected = 3;
  std::string_view Name() const override { return "parallel"; }
  void Register(Server::ModuleRegistry& registry) override {
    registry.AddFunction("Meet", [this](Server::RequestContext& ctx, const Json&) {
      // Reads from the database before waiting, so the calls meet as requests that have done real
      // reading. The result itself is not needed.
      Server::PlayerStore::Get(ctx.Db, ctx.PlayerId, Server::PlayerStore::DataKind::Player, {});
      std::unique_lock lock(mutex_);
      ++inside_;
      changed_.notify_all();
      // wait_for releases the mutex while it waits, which is what lets the other calls in to raise
      // the count. The predicate is tested first, so the last arrival returns at once, and it also
      // absorbs spurious wakeups.
      const bool met = changed_.wait_for(lock, std::chrono::seconds(5), [this] { return inside_ >= Expected; });
      return met ? Server::FunctionResult::Ok() : Server::FunctionResult::Error("Alone");
    });
    registry.AddFunction("WriteOrRefuse", [](Server::RequestContext& ctx, const Json& args) {
      const std::string key = args.value("Key", "");
      // The write comes before the decision, so a refusal has something to undo.
      Server::PlayerStore::Update(ctx.Db, ctx.PlayerId, Server::PlayerStore::DataKind::ReadOnly,
                                  {{key, std::string("kept")}}, ctx.NowMs);
      if (args.value("Refuse", false)) return Server::FunctionResult::Error("Refused on purpose");
      return Server::FunctionResult::Ok();
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_ and never lowered. If requests ran one after another, the first two would
  // time out at counts 1 and 2 and only the third would see 3, so a test must require success from
  // every call and not just from the last.
  int inside_ = 0;
};

class ServerParallelTest : public ServerFixture {
 protected:
  void SetUp() override {
    std::vector<std::unique_ptr<Server::ServerModule>> extra;
    extra.push_back(std::make_unique<ParallelModule>());
    StartServer(std::move(extra));
  }
  TestSupport::LogCapture log;
};

TEST_F(ServerParallelTest, ReadingRequestsRunAtTheSameTime) {
  std::vector<std::string> tickets;
  // Signing in beforehand, with a player for each thread, leaves only the Meet calls to run in
  // parallel.
  for (int i = 0; i < ParallelModule::Expected; ++i) tickets.push_back(LoginDevice("meet-" + std::to_string(i)).second);
  std::vector<int> met(tickets.size(), 0);  // not vector<bool>: threads write neighbouring bits
  std::vector<std::thread> threads;
  for (size_t i = 0; i < tickets.size(); ++i) {
    threads.emplace_back([&, i] {
      Reply r = Function("Meet", Json{{"SessionTicket", tickets[i]}});
      // Each thread writes its own element, and the results are read after the joins, so no lock
      // is needed.
      met[i] = r.Body.is_object() && r.Body.value("Success", false) ? 1 : 0;
    });
  }
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < met.size(); ++i) EXPECT_EQ(met[i], 1) << i;
}

TEST_F(ServerParallelTest, WritesSharingACommitKeepOrLoseOnlyTheirOwnWork) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 25;
  std::vector<std::string> tickets;
  for (int i = 0; i < kThreads; ++i) tickets.push_back(LoginDevice("group-" + std::to_string(i)).second);
  std::vector<std::thread> threads;
  std::atomic<int> wrongAnswers{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < kCalls; ++n) {
        // Refuses every third call, shifted by the thread number: thread 0 refuses n = 0, 3, 6 and
        // so on, thread 1 refuses 2, 5, 8. Threads at the same n therefore differ, which makes it
        // likely that kept and refused writes share a commit.
        const bool refuse = (n + t) % 3 == 0;
        Reply r = Function("WriteOrRefuse", Json{{"SessionTicket", tickets[t]},
                                                 {"Key", "K" + std::to_string(n)},
                                                 {"Refuse", refuse}});
        // Success must be the opposite of `refuse`. The default passed to value() is `refuse`
        // itself, so an answer without the member counts as wrong in both cases.
        if (!r.Body.is_object() || r.Body.value("Success", refuse) == refuse) ++wrongAnswers;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrongAnswers, 0);
  for (int t = 0; t < kThreads; ++t) {
    Json data = Client("GetUserReadOnlyData", Json::object(), tickets[t]).Body["data"]["Data"];
    for (int n = 0; n < kCalls; ++n) {
      const bool refused = (n + t) % 3 == 0;
      // The same formula as in the threads. Player 0 must lack K0 and have K1 and K2; a refusal
      // that undid a neighbour's write, or a commit that kept a refused one, shows up as a single
      // wrong key.
      EXPECT_EQ(data.contains("K" + std::to_string(n)), !refused) << t << " " << n;
    }
  }
}

// A port nothing listens on right now (the kernel's pick, released again).
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed sin_port asks the kernel to choose a port at bind, and getsockname then reads back
  // which one it chose. If either call fails the result stays -1, which the caller checks for.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

// The server as its own process, killed with SIGKILL while 8 writers run:
// every write it acknowledged is there after a restart on the same file.
TEST(ServerKillTest, AcknowledgedWritesSurviveAKill) {
  TestSupport::TempDir dir;
  const std::string binary = std::string(VIDHOUSE_TEST_BUILD_DIR) + "/server/vidhouse-server";
  ASSERT_TRUE(std::filesystem::exists(binary)) << binary;
  const std::string database = (dir.Path() / "backend.sqlite").string();
  // The port and the database path are fixed once and used by both starts, so the second process
  // opens the file the first one was killed on.
  const int port = FreePort();
  ASSERT_GT(port, 0);
  auto spawn = [&] {
    // The child replaces itself with the server at once. If exec fails it leaves through _exit, so
    // it doesn't run the test program's exit handlers or continue with the tests in a second
    // process.
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::string listen = "127.0.0.1:" + std::to_string(port);
      ::execl(binary.c_str(), binary.c_str(), "--listen", listen.c_str(), "--database", database.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  };
  auto post = [&](const std::string& path, const Json& body, const std::string& ticket, double timeout) {
    Engine::Net::HttpRequest request;
    request.Url = "http://127.0.0.1:" + std::to_string(port) + path;
    request.Body = body.dump();
    request.TimeoutSeconds = timeout;
    if (!ticket.empty()) request.Headers.emplace_back("X-Authorization", ticket);
    return Engine::Net::HttpClient::SendBlocking(request);
  };
  // Polls until a request is answered, since a successful fork says nothing about the server
  // listening yet. The pauses alone add up to ten seconds before it gives up.
  auto waitUp = [&] {
    for (int i = 0; i < 200; ++i) {
      if (post("/api/GetServerTime", Json::object(), "", 1).Status == 200) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  auto login = [&](const std::string& id) {
    auto r = post("/Client/LoginWithCustomID", Json{{"CustomId", id}, {"CreateAccount", true}}, "", 5);
    // Parsing without exceptions yields a discarded value for bad text, which is not an object, so
    // a failed sign-in ends as an empty ticket.
    Json body = Json::parse(r.Body, nullptr, false);
    return body.is_object() ? body["data"].value("SessionTicket", "") : std::string();
  };

  pid_t pid = spawn();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitUp());
  constexpr int kWriters = 8;
  std::vector<std::string> tickets;
  for (int i = 0; i < kWriters; ++i) tickets.push_back(login("killed-" + std::to_string(i)));
  // The highest number each writer has seen confirmed, or -1 for none. A writer touches only its
  // own element, and the elements are read after the join.
  std::vector<int> acknowledged(kWriters, -1);
  std::atomic<int> total{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      // No upper bound: a writer stops at its first answer other than 200, which is what the kill
      // brings about. Each sends its next number only after the last was confirmed, so at most one
      // write per player is unanswered.
      for (int n = 0;; ++n) {
        auto r = post("/Client/UpdateUserData", Json{{"Data", {{"Counter", std::to_string(n)}}}}, tickets[w], 2);
        if (r.Status != 200) return;  // the server is gone
        acknowledged[w] = n;
        // Lets the main thread wait until 400 writes are confirmed in total, so the kill hits a
        // server that is busy writing.
        ++total;
      }
    });
  }
  while (total < 400) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // Joined only after the kill, because until then the writers have no reason to return.
  for (auto& t : writers) t.join();

  pid = spawn();
  ASSERT_TRUE(waitUp());
  for (int w = 0; w < kWriters; ++w) {
    // The same CustomId leads back to the same account, so this reads the data written before the
    // kill.
    const std::string ticket = login("killed-" + std::to_string(w));
    auto r = post("/Client/GetUserData", Json{{"Keys", {"Counter"}}}, ticket, 5);
    Json body = Json::parse(r.Body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << r.Body;
    const int stored = std::stoi(body["data"]["Data"]["Counter"].value("Value", "-1"));
    // The write in flight at the kill may or may not have landed; none acknowledged is lost.
    EXPECT_GE(stored, acknowledged[w]) << w;
    // If 57 was the last number confirmed, the file may hold 57 or 58. A higher one would mean a
    // write that was never sent.
    EXPECT_LE(stored, acknowledged[w] + 1) << w;
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace
}  // namespace ServerTests
