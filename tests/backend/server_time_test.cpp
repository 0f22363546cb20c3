// The server-time estimate against the local backend's "GetServerTime".
#include "tests/backend/call_layer_fixture.h"

#include "backend/server_time/server_time.h"
#include "engine/core/clock.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "toolkit/orr_time.h"

namespace BackendTests {
namespace {

using Backend::ServerTime;
using Scripts::Orrindale::OrrTime;

constexpr double kServerSeconds = 1'900'000'000.25;

class ServerTimeTest : public CallLayerTest {
 protected:
  void SetUp() override {
    serverNowMs = [] { return static_cast<int64_t>(kServerSeconds * 1000); };
    CallLayerTest::SetUp();
    time = Engine::Scene::Find("Main")->AddComponent<ServerTime>();
  }
  ServerTime* time = nullptr;
};

TEST_F(ServerTimeTest, DeviceTimeUntilTheAnswerThenTheServersAdvancedByFrameTime) {
  const double device = Engine::Clock::UtcNow();
  auto [before, fromServer] = time->TryGetServerTime();
  EXPECT_FALSE(fromServer);
  EXPECT_DOUBLE_EQ(before, device);
  EXPECT_DOUBLE_EQ(OrrTime::GetTime(), device);

  time->Initialize();
  ASSERT_EQ(hooks->Blockers.size(), 1u);
  EXPECT_EQ(hooks->Blockers[0].first, "Loading Server Time...");
  EXPECT_FALSE(hooks->Blockers[0].second());
  ASSERT_TRUE(RunUntil([&] { return time->ServerSecondsReady; }));
  EXPECT_TRUE(hooks->Blockers[0].second());
  EXPECT_TRUE(log.Contains("Server Time: 1900000000.25"));

  const double start = time->EstimatedServerSeconds;
  EXPECT_NEAR(start, kServerSeconds, 0.5);
  EXPECT_DOUBLE_EQ(OrrTime::GetTime(), start);
  Frames(10);
  EXPECT_NEAR(time->EstimatedServerSeconds, start + 10 * FrameTime, 1e-4);
  auto [now, ready] = time->TryGetServerTime();
  EXPECT_TRUE(ready);
  EXPECT_DOUBLE_EQ(now, time->EstimatedServerSeconds);

  // Time scale 0: the estimate stands still.
  Engine::Time::SetTimeScale(0);
  const double frozen = time->EstimatedServerSeconds;
  Frames(10);
  EXPECT_DOUBLE_EQ(time->EstimatedServerSeconds, frozen);
  Engine::Time::SetTimeScale(1);
}

TEST_F(ServerTimeTest, ARefreshFallsBackToDeviceTimeUntilItsAnswer) {
  time->Refresh();
  ASSERT_TRUE(RunUntil([&] { return time->ServerSecondsReady; }));
  // Hold the next answer back behind a running save.
  hooks->Saving = true;
  time->Refresh();
  EXPECT_FALSE(time->ServerSecondsReady);
  Frames(3);
  EXPECT_FALSE(time->TryGetServerTime().second);
  EXPECT_DOUBLE_EQ(OrrTime::GetTime(), Engine::Clock::UtcNow());
  hooks->Saving = false;
  EXPECT_TRUE(RunUntil([&] { return time->ServerSecondsReady; }));
  EXPECT_NEAR(time->EstimatedServerSeconds, kServerSeconds, 0.5);
}

TEST_F(ServerTimeTest, AFailedAnswerLeavesItNotReady) {
  UseFunctionHost("http://127.0.0.1:1/api");
  time->Initialize();
  RunUntil([&] { return !hooks->PopUps.empty(); });
  Frames(5);
  EXPECT_FALSE(time->ServerSecondsReady);
  EXPECT_FALSE(hooks->Blockers[0].second());
  ASSERT_EQ(hooks->PopUps.size(), 1u);
  EXPECT_EQ(hooks->PopUps[0].AnalyticId, "playfab-error-GetServerTime");
}

TEST_F(ServerTimeTest, TheClockForgetsADestroyedService) {
  time->Refresh();
  ASSERT_TRUE(RunUntil([&] { return time->ServerSecondsReady; }));
  EXPECT_NE(OrrTime::GetTime(), Engine::Clock::UtcNow());
  Engine::Scene::Destroy(time);
  Frames(1);
  EXPECT_DOUBLE_EQ(OrrTime::GetTime(), Engine::Clock::UtcNow());
}

}  // namespace
}  // namespace BackendTests
