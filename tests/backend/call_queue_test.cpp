// The call queue against the real local backend: order, one call at a time,
// forceCall, the save wait and its 15 s escape, a failed head, argument records.
#include "tests/backend/call_layer_fixture.h"

#include <optional>

#include "backend/login/backend_login.h"
#include "engine/core/application.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"

namespace BackendTests {
namespace {

using Backend::BackendWrappers;

class CallQueueTest : public CallLayerTest {};

// All three calls are made before a frame runs, so they compete for the queue. Each callback notes
// how many requests the server has received so far.
TEST_F(CallQueueTest, CallsRunInCallOrderOneAtATime) {
  std::vector<std::string> done;
  std::vector<int> receivedWhenDone;
  for (const char* tag : {"first", "second", "third"}) {
    layer->ExecuteAzureFunction<EchoReply>(Echo(tag), [&, tag](const EchoReply& reply) {
      EXPECT_EQ(reply.Args.value("Tag", ""), tag);
      done.push_back(tag);
      // The next call has not been sent while this callback runs.
      receivedWhenDone.push_back(serverLog->Received.load());
    });
  }
  EXPECT_EQ(layer->ExecutionQueue.size(), 3u);
  ASSERT_TRUE(RunUntil([&] { return done.size() == 3; }));
  EXPECT_EQ(done, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(serverLog->TagsSeen(), done);
  // Were the second call sent before the first one's callback, the first entry could be 2 instead
  // of 1.
  EXPECT_EQ(receivedWhenDone, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(layer->ExecutionQueue.empty());
  ASSERT_EQ(layer->Timings.size(), 3u);
  for (const auto& [id, timing] : layer->Timings) {
    EXPECT_EQ(id.size(), 36u);
    // The layer files the timing under the function name with "_Azure" added, and the report in
    // the log uses the same name.
    EXPECT_EQ(timing.FunctionName, "Echo_Azure");
    EXPECT_LE(timing.StartTime, timing.ResponseTime);
    EXPECT_LE(timing.ResponseTime, timing.EndTime);
  }
  EXPECT_EQ(log.Count("Timing report of Echo_Azure: "), 3u);
}

TEST_F(CallQueueTest, AFailedCallKeepsTheHeadAndOnlyForceCallsPassIt) {
  // Refused with a reload asked for: the call waits at the head for the restart.
  Backend::ServerScriptRequest<EchoRequest> refused = Echo("reload");
  refused.FunctionName = "Refuse";
  bool refusedCallback = false;
  // No error handler is passed, so the layer itself has to deal with the refusal, which it does
  // with a pop-up.
  layer->ExecuteAzureFunction<EchoReply>(refused, [&](const EchoReply&) { refusedCallback = true; });
  bool laterDone = false;
  layer->ExecuteAzureFunction<EchoReply>(Echo("later"), [&](const EchoReply&) { laterDone = true; });
  // The pop-up shows that the refusal has arrived. The 30 frames after it then test a blocked
  // queue, not a slow reply.
  ASSERT_TRUE(RunUntil([&] { return !hooks->PopUps.empty(); }));
  // The queue holds call ids, so finding the same id in front later proves that the head was
  // neither dropped nor queued anew.
  const std::string head = layer->ExecutionQueue.front();
  Frames(30);
  EXPECT_FALSE(refusedCallback);
  EXPECT_FALSE(laterDone);
  // Refuse does not count into Received, so zero means that the "later" Echo was never sent.
  EXPECT_EQ(serverLog->Received, 0);
  ASSERT_EQ(layer->ExecutionQueue.size(), 2u);
  EXPECT_EQ(layer->ExecutionQueue.front(), head);

  bool forcedDone = false;
  // The last argument, true, is forceCall: the call goes out although two others are still queued.
  layer->ExecuteAzureFunction<EchoReply>(Echo("forced"), [&](const EchoReply&) { forcedDone = true; }, true);
  ASSERT_TRUE(RunUntil([&] { return forcedDone; }));
  EXPECT_EQ(serverLog->TagsSeen(), (std::vector<std::string>{"forced"}));
  EXPECT_EQ(layer->ExecutionQueue.size(), 2u);  // a forced call holds no place
  EXPECT_FALSE(laterDone);
}

// Differs from the test above in two ways: the Tag is empty, so no reload is asked for, and the
// caller passes an error handler. The refused call then leaves the queue, and "later" runs without
// being forced.
TEST_F(CallQueueTest, ARefusalGoesToTheCallersHandlerAndTheQueueMovesOn) {
  Backend::ServerScriptRequest<EchoRequest> refused;
  refused.FunctionName = "Refuse";
  bool refusedCallback = false;
  // Being optional, it tells a handler that never ran from one that received an empty response.
  std::optional<Backend::CloudScriptResponse> refusal;
  layer->ExecuteAzureFunction<EchoReply>(
      refused, [&](const EchoReply&) { refusedCallback = true; }, false,
      [&](const Backend::CloudScriptResponse& r) { refusal = r; });
  bool laterDone = false;
  layer->ExecuteAzureFunction<EchoReply>(Echo("later"), [&](const EchoReply&) { laterDone = true; });
  ASSERT_TRUE(RunUntil([&] { return laterDone; }));
  ASSERT_TRUE(refusal.has_value());
  EXPECT_FALSE(refusedCallback);
  EXPECT_TRUE(hooks->PopUps.empty()) << "the caller tells the player";
  EXPECT_TRUE(layer->ExecutionQueue.empty());
}

TEST_F(CallQueueTest, ACallWaitsForTheSaveToEnd) {
  hooks->Saving = true;
  bool done = false;
  layer->ExecuteAzureFunction<EchoReply>(Echo("after save"), [&](const EchoReply&) { done = true; });
  // A frame counts as 0.1 s, so this wait ends well before the 15 s escape, and the call is held
  // back by the save alone.
  Frames(50);  // 5 s of frames
  EXPECT_EQ(serverLog->Received, 0);
  EXPECT_TRUE(layer->StartedTimeout);
  hooks->Saving = false;
  // Three frames are 0.3 s, so the call must go out because the save ended; the timer still has
  // almost 10 s to run.
  ASSERT_TRUE(RunUntil([&] { return done; }, 3));
  EXPECT_FALSE(layer->StartedTimeout);
}

TEST_F(CallQueueTest, ASaveThatNeverEndsIsPassedAfterFifteenSeconds) {
  hooks->Saving = true;
  bool done = false;
  layer->ExecuteAzureFunction<EchoReply>(Echo("escaped"), [&](const EchoReply&) { done = true; });
  // Stops half a second short of the limit. The 10 frames allowed below reach 15.5 s, so the call
  // has to pass as the timer crosses 15 s.
  Frames(145);  // 14.5 s
  EXPECT_EQ(serverLog->Received, 0);
  EXPECT_FALSE(layer->TimedOut);
  ASSERT_TRUE(RunUntil([&] { return done; }, 10));
  EXPECT_TRUE(layer->TimedOut);
  // A forced call still waits for the running save, under a timer of its own.
  layer->TimedOut = false;
  bool forced = false;
  layer->ExecuteAzureFunction<EchoReply>(Echo("forced"), [&](const EchoReply&) { forced = true; }, true);
  // Only 2 s, too short for a new timer to run out, so a forced call that got through here would
  // have ignored the save.
  Frames(20);
  EXPECT_FALSE(forced);
  hooks->Saving = false;
  EXPECT_TRUE(RunUntil([&] { return forced; }, 3));
}

TEST_F(CallQueueTest, ArgumentRecordsCarryTheSessionValuesOnlyWithAWorld) {
  // The session is filled in by hand with no login, which is why PlayerId is still null in the
  // first record although a ticket exists.
  Backend::BackendClient::EditSession().SessionTicket = "ticket-1";
  Backend::BackendClient::EditSession().ConfigVersion = 4;
  hooks->Values.MainCatalogVersion = "main-7";
  hooks->Values.BucketName = "B";
  hooks->Values.MainWorldId = "World1";

  bool done = false;
  layer->ExecuteAzureFunction<EchoReply>(Echo("no world"), [&](const EchoReply&) { done = true; });
  ASSERT_TRUE(RunUntil([&] { return done; }));
  Json before = serverLog->LastArgs();
  // Indexing a non-const Json yields null for a missing key too, so the null checks accept a field
  // that was left out as well as one sent as null.
  EXPECT_TRUE(before["SessionTicket"].is_null());
  EXPECT_TRUE(before["WorldId"].is_null());
  EXPECT_TRUE(before["CatalogVersion"].is_null());
  EXPECT_EQ(before["Prestige"], 0);
  EXPECT_EQ(before["MainCatalogVersion"], "main-7");
  EXPECT_EQ(before["ConfigVersion"], 4);
  EXPECT_EQ(before["Bucket"], "B");
  EXPECT_EQ(before["MainWorldId"], "World1");
  EXPECT_FALSE(before["GameVersion"].get<std::string>().empty());
  EXPECT_TRUE(before["PlayerId"].is_null());

  // The first two names are easy to mix up: "World2" arrives as NonConfigWorldId, while "Config2"
  // is what the server gets as WorldId.
  hooks->World = {true, "World2", "Config2", "Catalog2", std::string("char-9"), 3};
  auto request = Echo("world");
  request.FunctionParameter.WorldId = "CallerWorld";  // HTTP functions always overwrite it
  done = false;
  layer->ExecuteAzureFunction<EchoReply>(request, [&](const EchoReply&) { done = true; });
  ASSERT_TRUE(RunUntil([&] { return done; }));
  Json with = serverLog->LastArgs();
  EXPECT_EQ(with["SessionTicket"], "ticket-1");
  EXPECT_EQ(with["WorldId"], "Config2");
  EXPECT_EQ(with["NonConfigWorldId"], "World2");
  EXPECT_EQ(with["CatalogVersion"], "Catalog2");
  EXPECT_EQ(with["CharacterId"], "char-9");
  EXPECT_EQ(with["Prestige"], 3);
}

TEST_F(CallQueueTest, AReloadDropsTheQueueAndLateReplies) {
  UseFunctionHost(server.BaseUrl() + "/hang");
  bool called = false;
  layer->ExecuteAzureFunction<EchoReply>(Echo("x"), [&](const EchoReply&) { called = true; });
  // The lambda is called on the spot: it copies the current configuration, changes one field and
  // hands the copy back, so the other settings stay as they were.
  Engine::Application::Configure([] {
    Engine::AppConfig c = Engine::Application::Config();
    c.WaitForBackgroundWork = false;
    return c;
  }());
  // The request must have reached the handler before the scene goes, or there would be no late
  // reply to test. The loop gives up after 300 short waits, and the assertion below then reports
  // it.
  for (int i = 0; i < 300 && serverLog->HangReceived == 0; ++i) Engine::MainThread::WaitForWorkOrPost(0.01);
  ASSERT_GT(serverLog->HangReceived, 0);
  // This takes the wrapper component with it, so the fixture's layer pointer must not be used from
  // here on; the test asks Instance() instead.
  Engine::Scene::Destroy(Engine::Scene::Find("Main"));
  Frames(1);
  EXPECT_EQ(BackendWrappers::Instance(), nullptr);
  // Only now can the 503 come back, after the caller is gone. It must lead to neither the callback
  // nor a pop-up.
  serverLog->ReleaseHung();
  Engine::MainThread::WaitForWorkOrPost(3);
  Frames(3);
  EXPECT_FALSE(called);
  EXPECT_TRUE(hooks->PopUps.empty());
}

}  // namespace
}  // namespace BackendTests
