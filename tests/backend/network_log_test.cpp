// The network log against a real collector on loopback: records, limits per
// failure, the upload format, and bounded memory while the collector is down.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "backend/network_log/orr_logging.h"
#include "engine/core/data_folder.h"
#include "engine/core/device.h"
#include "engine/core/scene_object.h"
#include "engine/net/http_client.h"
#include "server/log_collector/log_collector.h"
#include "tests/support/test_support.h"

namespace {

using Orrindale::OrrLogging;
using Json = nlohmann::json;

// Exercises the network log's static state together with a live collector in the same process. A
// typical test starts the collector first, because StartLog needs the ports it bound, then logs
// failures and steps frames until the uploads show up in collector.Records(). SetUp makes a token
// that both sides share. The log's settings, queue and counters outlive a single component, so
// they are reset before and after every test. Checks on PendingLogs() look at the sending side,
// checks on Records() at what really arrived.
class NetworkLogTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    OrrLogging::ResetForTests();
    Engine::Device::SetInternetReachable(true);
    token = Server::LogCollector::NewAccessToken();
  }
  // The log is reset while the collector is still up, then its static settings and the app version
  // are put back. Otherwise the next test would inherit this one's ports and token, or the version
  // 1.2.3.
  void TearDown() override {
    OrrLogging::ResetForTests();
    collector.Stop();
    OrrLogging::Settings() = {};
    Engine::Device::SetAppVersion("1.0.0");
    EngineTest::TearDown();
  }
  // Tests leave httpPort at 0 and read the real port back from HttpPort(). The outage test passes
  // a number, since its log already points at that port.
  void StartCollector(int httpPort = 0) {
    Server::LogCollectorSettings settings;
    settings.AccessToken = token;
    settings.HttpPort = httpPort;
    ASSERT_TRUE(collector.Start(settings));
  }
  OrrLogging* StartLog(int httpPort, int datagramPort) {
    // The settings must be in place before Initialize runs. The initialiser takes the datagram
    // port before the HTTP port, the reverse of this method's parameters, and both are ints, so
    // the compiler would not notice a swap.
    OrrLogging::Settings() = {"127.0.0.1", datagramPort, httpPort, token};
    auto* log = Engine::SceneObject::Create("OrrLogging")->AddComponent<OrrLogging>();
    log->Initialize();
    return log;
  }
  // Checks before each frame, so a condition that already holds costs no frame, and once more
  // after the last. With max 300 that is up to 300 frames and 301 checks.
  bool FramesUntil(const std::function<bool()>& done, int max = 300) {
    for (int i = 0; i < max; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  // The query is pasted straight after the slash, so callers bring their own "?token=" part or
  // pass nothing to send no token at all. The call blocks, so the status can be compared without
  // stepping frames.
  Engine::Net::HttpResult Post(const std::string& query, std::string body) {
    Engine::Net::HttpRequest request;
    request.Url = "http://127.0.0.1:" + std::to_string(collector.HttpPort()) + "/" + query;
    request.Body = std::move(body);
    request.TimeoutSeconds = 5;
    return Engine::Net::HttpClient::SendBlocking(request);
  }

  std::string token;
  Server::LogCollector collector;
};

TEST_F(NetworkLogTest, TwelveIdenticalErrorsFromEightThreadsGiveElevenRecordsAtTheCollector) {
  StartCollector();
  StartLog(collector.HttpPort(), collector.DatagramPort());
  std::vector<std::thread> threads;
  // The shared counter hands out 0 to 11 once each, so exactly twelve errors are logged however
  // the eight threads interleave. The limit per failure then lets eleven through and drops the
  // twelfth.
  std::atomic<int> next{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      while (next.fetch_add(1) < 12) Engine::Log::Error("Boom in the generator");
    });
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(FramesUntil([&] { return collector.Records().size() >= 11; }));
  Frames(20);  // nothing more comes
  const auto records = collector.Records();
  ASSERT_EQ(records.size(), 11u);
  // Arrival order depends on the threads, so the totals are sorted first. Finding 1 to 11 once
  // each shows that no two threads were given the same count.
  std::vector<int> totals;
  for (const auto& r : records) totals.push_back(r["TotalEvents"]);
  std::sort(totals.begin(), totals.end());
  EXPECT_EQ(totals, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(records[0]["Level"], "Error");
  EXPECT_EQ(records[0]["Application"], "Vidmoor");
  EXPECT_TRUE(records[0]["PlayFabId"].is_null());  // before login
  EXPECT_EQ(records[0]["EventID"], OrrLogging::CreateUniqueEventCode("Boom in the generator"));
}

TEST_F(NetworkLogTest, StartingWhileTheDeviceIdCannotBeStoredDoesNotHang) {
  // The device id is read while the log starts; storing a new one fails and
  // says so in the log, which the network log itself listens to.
  TestSupport::TempDir dir;
  // A plain file stands where the data folder's parent should be, so creating "a-file/data" has to
  // fail and the failure gets logged.
  std::ofstream(dir.Path() / "a-file") << "not a folder";
  const std::filesystem::path previous = Engine::DataFolder::Path();
  Engine::DataFolder::SetPath(dir.Path() / "a-file" / "data");
  // Forgets the device id already held in memory, so that it is read again under the unusable
  // path.
  Engine::Device::ResetForTests();
  StartCollector();
  // A hang cannot fail a test from inside: a watchdog ends the run instead.
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    // With a predicate, wait_for returns false only if started is still unset after 30 seconds; a
    // spurious wake-up just waits on. _Exit skips destructors and exit handlers, which could
    // themselves block on the stuck thread.
    if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return started; })) {
      std::fprintf(stderr, "The network log waited on itself while starting\n");
      std::_Exit(1);
    }
  });
  StartLog(collector.HttpPort(), collector.DatagramPort());
  {
    // The flag changes under the mutex, so the watchdog cannot miss the notification between
    // testing it and going to sleep.
    std::lock_guard lock(mutex);
    started = true;
  }
  changed.notify_all();
  // The watchdog uses mutex, changed and started from this stack frame, so it must end before they
  // do.
  watchdog.join();
  Engine::DataFolder::SetPath(previous);
  Engine::Device::ResetForTests();
}

TEST_F(NetworkLogTest, TheBodyHoldsOneRecordPerLineWithItsMembersInOrder) {
  StartCollector();
  Engine::Device::SetAppVersion("1.2.3");
  StartLog(collector.HttpPort(), collector.DatagramPort());
  // Moves the frame time above zero before anything is logged, which the GameTime check below
  // relies on.
  Frames(2);
  OrrLogging::LogCallback("first", "trace-a", Engine::LogLevel::Warning);
  // Set between two records to show that the id is taken when a record is made: the first keeps
  // null, the second carries PLAYER1.
  OrrLogging::SetPlayerId("PLAYER1");
  OrrLogging::LogCallback("second", "trace-b", Engine::LogLevel::Exception);
  OrrLogging::LogCallback("third", "trace-c", Engine::LogLevel::Assert);
  ASSERT_TRUE(FramesUntil([&] { return collector.Records().size() >= 3; }));
  const std::string body = collector.LastBody();
  // Newlines separate records and do not end them: three records in one body give two newlines and
  // none at the end.
  EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 2);
  EXPECT_NE(body.back(), '\n');
  const std::string first = body.substr(0, body.find('\n'));
  const std::vector<std::string> order = {"ABTestBucket", "Application", "PlayFabId", "Version", "Platform",
                                          "Device", "DeviceId", "Debug", "EventID", "counter", "TotalEvents",
                                          "message", "Stack", "Level", "GameTime"};
  size_t at = 0;
  for (const auto& member : order) {
    // Each search starts where the previous member was found, so a member out of order is missed
    // and fails the test. The quotes and colon keep "Device" from matching "DeviceId".
    const size_t found = first.find("\"" + member + "\":", at);
    ASSERT_NE(found, std::string::npos) << member;
    at = found;
  }
  const auto records = collector.Records();
  EXPECT_EQ(records[0]["Version"], "1-2-3");
  EXPECT_TRUE(records[0]["PlayFabId"].is_null());
  EXPECT_EQ(records[1]["PlayFabId"], "PLAYER1");
  // counter runs across all records, here to 3, while TotalEvents counts repeats of one failure.
  EXPECT_EQ(records[2]["counter"], 3);
  EXPECT_GT(records[2]["GameTime"].get<double>(), 0);  // the frame time reaches logging threads
  EXPECT_EQ(records[1]["Level"], "Exception");
}

// No frame runs in this test, so the records stay in PendingLogs() to be counted. Of the thirteen
// "same" calls, trace-1 gives eleven records and trace-2 one, twelve in all.
TEST_F(NetworkLogTest, WhatMakesARecordAndWhatDoesNot) {
  StartCollector();
  StartLog(collector.HttpPort(), collector.DatagramPort());
  OrrLogging::LogCallback("plain line", "t", Engine::LogLevel::Log);
  OrrLogging::LogCallback("", "t", Engine::LogLevel::Error);
  EXPECT_TRUE(OrrLogging::PendingLogs().empty());
  // The same message under another trace counts apart.
  for (int i = 0; i < 12; ++i) OrrLogging::LogCallback("same", "trace-1", Engine::LogLevel::Error);
  OrrLogging::LogCallback("same", "trace-2", Engine::LogLevel::Error);
  const auto pending = OrrLogging::PendingLogs();
  ASSERT_EQ(pending.size(), 12u);
  EXPECT_EQ(pending.back().TotalEvents, 1);
  EXPECT_EQ(pending[10].TotalEvents, 11);
}

TEST_F(NetworkLogTest, WithoutInternetOrCollectorTheLogStaysSilent) {
  Engine::Device::SetInternetReachable(false);
  StartLog(1, 1);
  // With the log disabled, an error is not even queued, so nothing builds up for a later upload.
  Engine::Log::Error("nobody hears this");
  EXPECT_FALSE(OrrLogging::Enabled());
  EXPECT_TRUE(OrrLogging::PendingLogs().empty());
}

TEST_F(NetworkLogTest, WhileTheCollectorIsDownMemoryStaysBoundedAndUploadsResumeWhenItReturns) {
  // Started and stopped only to learn a usable port, which the log is then pointed at and the
  // collector later returns to.
  StartCollector();
  const int port = collector.HttpPort();
  collector.Stop();
  StartLog(port, 9);  // datagrams to the discard port: the client opens, nothing listens
  // Every message has its own number, so the limit per failure never applies and only the cap on
  // pending records can hold the queue down.
  for (int i = 0; i < 3000; ++i)
    OrrLogging::LogCallback("failure " + std::to_string(i), {}, Engine::LogLevel::Error);
  Frames(40);  // several failed uploads
  EXPECT_LE(OrrLogging::PendingLogs().size(), OrrLogging::MaxPendingLogs);
  // Records from a failed upload are kept for another try.
  EXPECT_FALSE(OrrLogging::PendingLogs().empty());
  StartCollector(port);
  ASSERT_TRUE(FramesUntil([&] { return collector.Records().size() >= OrrLogging::MaxPendingLogs; }, 1000));
  EXPECT_EQ(collector.Records().back()["message"], "failure 2999");  // the newest were kept
}

TEST_F(NetworkLogTest, ADatagramCarriesOneRecord) {
  StartCollector();
  StartLog(collector.HttpPort(), collector.DatagramPort());
  Orrindale::LogMessage record;
  record.message = "by datagram";
  // Sends without going through LogCallback. The loop below waits in real time, at most 200 times
  // 5 ms, or one second.
  OrrLogging::Log(record);
  // The datagram is read on the collector's own thread.
  for (int i = 0; i < 200 && collector.Records().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(collector.Records().empty());
  EXPECT_EQ(collector.Records()[0]["message"], "by datagram");
}

TEST_F(NetworkLogTest, TheCollectorRefusesWrongTokensHugeBodiesAndNonRecords) {
  Server::LogCollectorSettings small;
  small.AccessToken = token;
  // A small limit lets an 8192-byte body exceed it cheaply.
  small.MaxBodyBytes = 4096;
  ASSERT_TRUE(collector.Start(small));
  const std::string record = R"({"message":"ok","Level":"Error"})";
  EXPECT_EQ(Post("?token=wrong", record).Status, 401);
  EXPECT_EQ(Post("", record).Status, 401);
  EXPECT_EQ(Post("?token=" + token, std::string(8192, 'x')).Status, 413);
  // Three kinds of non-record: text that is not JSON, an array, and an object with a nested
  // object. With no usable line the whole post gets 400; further down, one good line beside a bad
  // one gets 200 and only the good one is stored.
  EXPECT_EQ(Post("?token=" + token, "not json\n[1,2]\n{\"nested\":{\"a\":1}}").Status, 400);
  EXPECT_TRUE(collector.Records().empty());
  EXPECT_EQ(Post("?token=" + token, record + "\nnot json").Status, 200);
  EXPECT_EQ(collector.Records().size(), 1u);

  Engine::Net::HttpRequest list;
  list.Method = "GET";
  list.Url = "http://127.0.0.1:" + std::to_string(collector.HttpPort()) + "/list?token=" + token;
  auto listing = Engine::Net::HttpClient::SendBlocking(list);
  EXPECT_EQ(listing.Status, 200);
  EXPECT_NE(listing.Body.find("[Error] ok"), std::string::npos);
  list.Url = "http://127.0.0.1:" + std::to_string(collector.HttpPort()) + "/list";
  EXPECT_EQ(Engine::Net::HttpClient::SendBlocking(list).Status, 401);

  Server::LogCollector other;
  Server::LogCollectorSettings wide;
  // Each start has one bad setting: first a wide listen address with a good token, then loopback
  // with a short token. Either alone is enough for Start to refuse.
  wide.ListenAddress = "0.0.0.0";
  wide.AccessToken = token;
  EXPECT_FALSE(other.Start(wide));
  wide.ListenAddress = "127.0.0.1";
  wide.AccessToken = "short";
  EXPECT_FALSE(other.Start(wide));
}

}  // namespace
