// Every way a call can fail, each produced by a server that answers that way:
// what is logged, which pop-up shows, whether its restart reloads, and that the
// call keeps the head of the queue.
#include "tests/backend/call_layer_fixture.h"

#include <optional>

#include "backend/login/backend_login.h"

namespace BackendTests {
namespace {

using Backend::ServerScriptRequest;

// Sends calls through the layer's queue to servers that fail in a chosen way, then checks the log,
// the pop-ups, the reloads and what is left in the queue. Named puts another function name on an
// echo request, and that name selects the server's behaviour. Failures that need a restart keep
// the call at the head of the queue, while a refusal without a reload frees the queue for the next
// call. Table tests begin each row with StartAfresh, because pop-ups, log lines and queued calls
// would otherwise carry over.
ServerScriptRequest<EchoRequest> Named(const std::string& function, const std::string& tag = {},
                                       const std::string& text = {}) {
  auto request = Echo(tag, text);
  request.FunctionName = function;
  return request;
}

// The defaults describe the usual failure: a pop-up whose restart reloads, no reload yet, and the
// call still queued. Rows fill the fields by position, so a change in their order changes what the
// rows mean.
struct Expected {
  std::string Log;          // a fragment of the error line
  bool PopUp = true;
  std::string AnalyticId;
  std::string Info;         // a prefix of the pop-up's error line
  // What the pop-up's restart would do if pressed, as opposed to Reloads, which counts reloads
  // that have already happened.
  bool ShouldReload = true;
  int Reloads = 0;
  size_t QueueLeft = 1;     // 1: the call kept its place at the head
};

class CallFailureTest : public CallLayerTest {
 protected:
  void ExpectFailure(const Expected& e, bool callbackRan) {
    // The success callback must not run for any failure, whatever else the row expects.
    EXPECT_FALSE(callbackRan);
    EXPECT_TRUE(log.Contains(e.Log)) << "missing log: " << e.Log;
    if (e.PopUp) {
      // Exactly one pop-up; the assertion also guards the access to the first element, and on
      // failure leaves just this helper.
      ASSERT_EQ(hooks->PopUps.size(), 1u);
      const PopUp& p = hooks->PopUps[0];
      EXPECT_EQ(p.Kind, "server-issue");
      EXPECT_EQ(p.AnalyticId, e.AnalyticId);
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix. Rows can then leave out the part of a network error that varies.
      EXPECT_EQ(p.Info.rfind(e.Info, 0), 0u) << p.Info;
      EXPECT_EQ(p.ShouldReload, e.ShouldReload);
    } else {
      EXPECT_TRUE(hooks->PopUps.empty());
    }
    EXPECT_EQ(hooks->Reloads, e.Reloads);
    EXPECT_EQ(layer->ExecutionQueue.size(), e.QueueLeft);
  }

  // A new server, layer, hooks and log for the next row of a table.
  void StartAfresh() {
    // The old fixture is taken down before its hooks and server log are replaced, and the new ones
    // are in place before SetUp runs. Both calls are virtual, so in ScriptFailureTest the player
    // is logged in again as well.
    TearDown();
    hooks = std::make_shared<RecordingHooks>();
    serverLog = std::make_shared<ServerLog>();
    log.Clear();
    SetUp();
  }

  // Runs until the failure has been handled: a pop-up, a reload or the error line.
  void RunUntilHandled(const std::string& logFragment) {
    // Any of the three signs ends the wait. The result is not checked here, since a missing sign
    // makes ExpectFailure fail with a clearer message.
    RunUntil([&] { return !hooks->PopUps.empty() || hooks->Reloads > 0 || log.Contains(logFragment); }, 100);
    // Two more frames give a surplus pop-up or reload the chance to appear before the counts are
    // checked.
    Frames(2);
  }
};

TEST_F(CallFailureTest, HttpTransportRows) {
  struct Row {
    const char* What;
    // Changes the host or the time-out for the row; null means that the regular function host is
    // used.
    std::function<void(CallFailureTest&)> Arrange;
    ServerScriptRequest<EchoRequest> Request;
    Expected Expect;
  };
  const std::vector<Row> rows = {
      {"connection refused", [](CallFailureTest& t) { t.UseFunctionHost("http://127.0.0.1:1/api"); }, Echo("a"),
       {"Failed to execute azure function: Echo, network error: ", true, "playfab-error-Echo", "Echo - ", true}},
      {"no answer in time",
       [](CallFailureTest& t) {
         t.UseFunctionHost(t.ServerUrl() + "/hang");
         // Cuts the wait for a reply that does not come to 0.3 seconds, so the row ends as a
         // network error soon.
         Backend::BackendClient::SetTimeoutSeconds(0.3);
       },
       Echo("a"), {"Failed to execute azure function: Echo, network error: ", true, "playfab-error-Echo", "Echo - ", true}},
      {"HTTP error status", nullptr, Named("NoSuchFunction"),
       {"Azure returned with a HTTP error: NoSuchFunction, code: 404, error: HTTP/1.1 404 Not Found", true,
        "playfab-error-NoSuchFunction", "NoSuchFunction - HTTP/1.1 404 Not Found (Unknown function: NoSuchFunction)",
        true}},
      {"envelope failure without reload", nullptr, Named("Refuse", "", "no stock"),
       {"Azure returned with a processing error: no stock", true, "playfab-error-Refuse", "Refuse - no stock", false, 0,
        0}},
      {"envelope failure asking for reload", nullptr, Named("Refuse", "reload", "stale"),
       {"Azure returned with a processing error: stale", true, "playfab-error-Refuse", "Refuse - stale", true}},
      {"reply that is not a JSON string", [](CallFailureTest& t) { t.UseFunctionHost(t.ServerUrl() + "/raw"); }, Echo("a"),
       {"Azure returned a reply that is not a response envelope: Echo", true, "playfab-error-Echo",
        "Echo - unreadable reply", true}},
  };
  // The two Refuse rows show how the queue is decided. Without a tag the pop-up has ShouldReload
  // false and no call is left; with the tag "reload" it is true and the default of one queued call
  // holds.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    StartAfresh();
    // Comes after StartAfresh, because the row needs the address of the new server and its changes
    // must not be undone by the set-up.
    if (row.Arrange) row.Arrange(*this);
    bool called = false;
    layer->ExecuteAzureFunction<EchoReply>(row.Request, [&](const EchoReply&) { called = true; });
    RunUntilHandled(row.Expect.Log);
    ExpectFailure(row.Expect, called);
  }
}

// A function-host refusal with a refusal handler is the caller's: no pop-up,
// no reload, the queue moves on; without one the table above holds.
TEST_F(CallFailureTest, AFunctionRefusalWithAHandlerGoesToTheCallerAndFreesTheQueue) {
  // The tag decides whether the server asks for a reload. With a handler both values must lead to
  // the same outcome.
  for (const char* tag : {"", "reload"}) {
    SCOPED_TRACE(tag);
    StartAfresh();
    bool called = false;
    std::optional<Backend::CloudScriptResponse> refusal;
    layer->ExecuteAzureFunction<EchoReply>(
        Named("Refuse", tag, "not finished"), [&](const EchoReply&) { called = true; }, false,
        [&](const Backend::CloudScriptResponse& r) { refusal = r; });
    // Waits for the handler itself, as neither a pop-up nor a reload is expected to mark the end.
    RunUntil([&] { return refusal.has_value(); }, 100);
    Frames(2);
    EXPECT_FALSE(called);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->ErrorString, "not finished");
    // The server's wish is passed on in the response, and acting on it is left to the handler.
    EXPECT_EQ(refusal->ShouldClientReload, std::string(tag) == "reload");
    EXPECT_TRUE(hooks->PopUps.empty());
    EXPECT_EQ(hooks->Reloads, 0) << "the caller decides";
    EXPECT_TRUE(layer->ExecutionQueue.empty()) << "the refused call left the queue";
  }
}

// Without a refusal handler, a function-host refusal that asks for no reload
// shows the pop-up (whose Restart only closes it) and ends the call: nothing
// is granted and the next call runs. Every function-host call kind.
TEST_F(CallFailureTest, ARefusalWithoutAHandlerOrReloadEndsTheCallAndTheQueueMovesOn) {
  struct Row {
    const char* What;
    // Queues the refused call on the given layer and sets the flag if its success callback runs.
    std::function<void(Backend::BackendWrappers&, bool& called)> Call;
  };
  const std::vector<Row> rows = {
      {"function",
       [](Backend::BackendWrappers& l, bool& called) {
         l.ExecuteAzureFunction<EchoReply>(Named("Refuse", "", "sold out"), [&](const EchoReply&) { called = true; });
       }},
      {"unchecked grant",
       [](Backend::BackendWrappers& l, bool& called) {
         // Without expected cards and currencies there is nothing to compare the grant with, which
         // makes this the unchecked kind.
         l.ExecuteAzureGrantItemsFunction(Named("Refuse", "", "sold out"),
                                          [&](const Backend::GrantItemsResponse&) { called = true; }, std::nullopt,
                                          std::nullopt);
       }},
      {"checked grant",
       [](Backend::BackendWrappers& l, bool& called) {
         // Passing cards and currencies, even an empty set of currencies, selects the checked
         // kind. A refusal must end it the same way.
         l.ExecuteAzureGrantItemsFunction(Named("Refuse", "", "sold out"),
                                          [&](const Backend::GrantItemsResponse&) { called = true; },
                                          Backend::BackendWrappers::Cards{{"gamer", 1}},
                                          Backend::BackendWrappers::Currencies{});
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    StartAfresh();
    bool called = false;
    row.Call(*layer, called);
    bool laterDone = false;
    // Queued behind the refused call, so it can finish only once that call has left the head.
    layer->ExecuteAzureFunction<EchoReply>(Echo("later"), [&](const EchoReply&) { laterDone = true; });
    ASSERT_TRUE(RunUntil([&] { return laterDone; }, 100)) << "the refused call still holds the queue";
    EXPECT_FALSE(called) << "nothing reaches the caller as a success";
    ASSERT_EQ(hooks->PopUps.size(), 1u);
    EXPECT_EQ(hooks->PopUps[0].Kind, "server-issue");
    EXPECT_FALSE(hooks->PopUps[0].ShouldReload);
    EXPECT_EQ(hooks->PopUps[0].Info, "Refuse - sold out");
    EXPECT_EQ(hooks->Reloads, 0);
    // The exact list also shows that the later call was sent once and not repeated.
    EXPECT_EQ(serverLog->TagsSeen(), (std::vector<std::string>{"later"}));
    EXPECT_TRUE(layer->ExecutionQueue.empty());
  }
}

// Adds a logged-in player, because the script calls go through the backend client and fail without
// a session ticket.
class ScriptFailureTest : public CallFailureTest {
 protected:
  void SetUp() override {
    CallFailureTest::SetUp();
    ASSERT_FALSE(LoginCustom("script-player").empty());
  }
};

TEST_F(ScriptFailureTest, SuccessReachesTheCallbackOnEveryScriptTransport) {
  int untyped = 0;
  std::string typedTag, entityTag;
  layer->Execute(Echo("u"), [&] { ++untyped; });
  layer->Execute<EchoReply>(Echo("t"), [&](const EchoReply& r) { typedTag = r.Args.value("Tag", ""); });
  layer->ExecuteEntity<EchoReply>(Echo("e"), [&](const EchoReply& r) { entityTag = r.Args.value("Tag", ""); });
  // Waiting for the last of the three is enough: the queue runs them in order, so the first two
  // are done by then.
  ASSERT_TRUE(RunUntil([&] { return !entityTag.empty(); }));
  EXPECT_EQ(untyped, 1);
  EXPECT_EQ(typedTag, "t");
  EXPECT_EQ(entityTag, "e");
  EXPECT_TRUE(layer->ExecutionQueue.empty());
  EXPECT_TRUE(hooks->PopUps.empty());
  // Three calls leave two events, both from the untyped one, as the tag "u" in the parameters
  // shows. The shared guid ties the result to its call.
  ASSERT_EQ(hooks->Events.size(), 2u);
  EXPECT_EQ(hooks->Events[0].first, "cloudscript_executed");
  EXPECT_EQ(hooks->Events[0].second.at("function"), "Echo");
  EXPECT_EQ(Json::parse(hooks->Events[0].second.at("parameters"))["Tag"], "u");
  EXPECT_EQ(hooks->Events[1].first, "cloudscript_result");
  EXPECT_EQ(hooks->Events[1].second.at("response"), "Success");
  EXPECT_EQ(hooks->Events[1].second.at("guid"), hooks->Events[0].second.at("guid"));
}

TEST_F(ScriptFailureTest, UntypedEnvelopeFailure) {
  bool called = false;
  layer->Execute(Named("Refuse", "reload", "bad"), [&] { called = true; });
  RunUntilHandled("returned with failed result");
  // The untyped transport does not consult ShouldClientReload: restart always reloads.
  ExpectFailure({"Cloud Script Function(Refuse) returned with failed result: bad", true, "cloudscript-nosuccess-Refuse",
                 "Refuse - bad", true},
                called);
  // The result event carries the refusal's own text where a success would say "Success".
  EXPECT_EQ(hooks->Events.back().second.at("response"), "bad");
}

TEST_F(ScriptFailureTest, UntypedMissingEnvelope) {
  bool called = false;
  // The server knows no such script, so the reply has no envelope at all. The log then shows the
  // server's error in its place, and the event reports "null".
  layer->Execute(Named("NoSuchScript"), [&] { called = true; });
  RunUntilHandled("did not return a result");
  ExpectFailure({"Cloud Script Function(NoSuchScript) did not return a result.\nNo function named NoSuchScript was "
                 "found\nCloudScriptNotFound",
                 true, "null-cloudscript-NoSuchScript", "NoSuchScript null result", true},
                called);
  EXPECT_EQ(hooks->Events.back().second.at("response"), "null");
}

TEST_F(ScriptFailureTest, TheBackendRequestItselfFails) {
  // Drops the session made by the set-up, so the request is turned away before the script runs.
  // That is why the analytic id names the endpoint as well as the function.
  Backend::BackendClient::ClearSession();
  bool called = false;
  layer->Execute<EchoReply>(Echo("x"), [&](const EchoReply&) { called = true; });
  RunUntilHandled("Backend request failed");
  ExpectFailure({"Backend request failed (Echo): /Client/ExecuteCloudScript", true,
                 "playfab-error-/Client/ExecuteCloudScript-Echo", "Echo - A valid session ticket is required", true},
                called);
}

TEST_F(ScriptFailureTest, TypedAndEntityRefusalsReloadWhenAskedAndOtherwiseLeaveAWayOn) {
  struct Row {
    const char* What;
    bool Entity;
    std::string Tag;
    // Whether the call gets a handler, which takes the place of both the pop-up and the reload.
    bool RefusalHandler;
    int Reloads;
    bool PopUp;
    size_t QueueAfter;  // a reload keeps the head until the scene goes; the others free it
  };
  // Rows are filled by position. A refusal tagged "reload" reloads at once without a pop-up and
  // keeps the call queued; without the tag there is a pop-up, no reload and an empty queue. The
  // handler row asks for a reload too, yet none happens and the queue is freed.
  for (const Row& row : {Row{"typed, reload", false, "reload", false, 1, false, 1},
                         Row{"typed, no reload", false, "", false, 0, true, 0},
                         Row{"entity, reload", true, "reload", false, 1, false, 1},
                         Row{"entity, no reload", true, "", false, 0, true, 0},
                         Row{"entity, caller handles it", true, "reload", true, 0, false, 0}}) {
    SCOPED_TRACE(row.What);
    StartAfresh();
    bool called = false;
    std::optional<Backend::CloudScriptResponse> refusal;
    auto cb = [&](const EchoReply&) { called = true; };
    // Stays empty unless the row wants a handler, and an empty one counts as none.
    Backend::BackendWrappers::RefusalFn onRefused;
    if (row.RefusalHandler) onRefused = [&](const Backend::CloudScriptResponse& r) { refusal = r; };
    if (row.Entity) layer->ExecuteEntity<EchoReply>(Named("Refuse", row.Tag, "nope"), cb, onRefused);
    else layer->Execute<EchoReply>(Named("Refuse", row.Tag, "nope"), cb, onRefused);
    // The log line is the one sign common to all rows, since some of them show no pop-up and
    // others do not reload.
    RunUntil([&] { return log.Contains("returned with failed result"); }, 100);
    Frames(2);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains("Cloud Script Function(Refuse) returned with failed result: nope"));
    EXPECT_EQ(hooks->Reloads, row.Reloads);
    if (row.PopUp) {
      ASSERT_EQ(hooks->PopUps.size(), 1u);
      EXPECT_EQ(hooks->PopUps[0].AnalyticId, "cloudscript-nosuccess-Refuse");
      EXPECT_EQ(hooks->PopUps[0].Info, "Refuse - nope");
      EXPECT_FALSE(hooks->PopUps[0].ShouldReload);
    } else {
      EXPECT_TRUE(hooks->PopUps.empty());
    }
    EXPECT_EQ(layer->ExecutionQueue.size(), row.QueueAfter);
    if (row.RefusalHandler) {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(refusal->ErrorString, "nope");
      // The request to reload still reaches the handler, although the layer itself did not reload.
      EXPECT_TRUE(refusal->ShouldClientReload);
    }
  }
}

// The script fails on the server, so there is no envelope to read a refusal from. Both transports
// then show the general error pop-up and keep the call queued, but they join the function name and
// the message differently, so each has its own expected text.
TEST_F(ScriptFailureTest, TypedAndEntityResultsThatAreNotAnEnvelope) {
  for (bool entity : {false, true}) {
    SCOPED_TRACE(entity ? "entity" : "typed");
    StartAfresh();
    bool called = false;
    auto cb = [&](const EchoReply&) { called = true; };
    if (entity) layer->ExecuteEntity<EchoReply>(Named("Throw"), cb);
    else layer->Execute<EchoReply>(Named("Throw"), cb);
    RunUntilHandled("Something went wrong");
    ExpectFailure({"Something went wrong in cloudscript function: Throw. <b>Error:</b> ", true, "playfab-error-Throw",
                   entity ? "Throw Internal server error" : "Throw - Internal server error", true},
                  called);
  }
}

TEST_F(CallFailureTest, QueuedRequestRows) {
  // Purchase of an item the catalog does not have: nothing is sent; the player
  // is told, and the queue moves on to the next call.
  ASSERT_FALSE(LoginCustom("buyer").empty());
  // A second pointer to the same hooks, so the change below affects the ones the layer is using.
  auto noCatalog = hooks;
  noCatalog->HasCatalogItem = false;
  std::vector<std::string> began;
  // The event fires even for an item without a catalog entry, so listeners must not take it as a
  // sign that a request was sent.
  layer->BeganPurchase += [&](const std::string& id) { began.push_back(id); };
  bool bought = false;
  layer->PurchaseItem({"crate_1", "HC", 10, "Store", "main"}, [&] { bought = true; }, "buy-crate");
  bool echoed = false;
  layer->Execute(Echo("after"), [&] { echoed = true; });
  // Waits for the call queued behind the purchase, because the purchase's own callback does not
  // come.
  RunUntil([&] { return echoed; });
  EXPECT_EQ(began, (std::vector<std::string>{"crate_1"}));
  EXPECT_TRUE(log.Contains("Trying to purchase crate_1 which doesn't have a catalog item."));
  EXPECT_FALSE(bought);
  ASSERT_EQ(noCatalog->PopUps.size(), 1u);
  EXPECT_EQ(noCatalog->PopUps[0].AnalyticId, "buy-crate");
  EXPECT_FALSE(noCatalog->PopUps[0].ShouldReload);
  EXPECT_TRUE(echoed);
  EXPECT_TRUE(layer->ExecutionQueue.empty());

  // A failing consume shows the caller's pop-up, then the general one, in this order.
  TearDown();
  // New hooks start with no pop-ups, so the count below belongs to the consume alone.
  hooks = std::make_shared<RecordingHooks>();
  SetUp();
  LoginCustom("consumer");
  bool consumed = false;
  // The account was given no such item in this test, so the consume fails on the server.
  layer->ConsumeItem({"inst-1", 1}, [&] { consumed = true; }, "consume-id");
  // The caller's pop-up and the general one come from the same failure. Waiting for just one could
  // check the list too early.
  RunUntil([&] { return hooks->PopUps.size() >= 2; });
  ASSERT_EQ(hooks->PopUps.size(), 2u);
  EXPECT_EQ(hooks->PopUps[0].AnalyticId, "consume-id");
  EXPECT_EQ(hooks->PopUps[0].Info.rfind("ConsumeItem - ", 0), 0u);
  EXPECT_EQ(hooks->PopUps[1].AnalyticId, "playfab-error-/Client/ConsumeItem-Consume Item");
  EXPECT_FALSE(consumed);
  // Unlike the purchase above, a failed consume keeps its place at the head of the queue.
  EXPECT_EQ(layer->ExecutionQueue.size(), 1u);
}

TEST_F(CallFailureTest, DisplayNamesOutsideThreeToTwentyFiveCharactersAreRefusedBeforeQueueing) {
  // The limits are inclusive: 3 and 25 characters pass, while 2 and 26 are refused.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"ab", false}, {"abc", true}, {std::string(25, 'x'), true}, {std::string(26, 'x'), false}, {"äöü", true},
  };
  // No frames run in this test, so accepted names pile up in the queue: 0 after "ab", 1 after
  // "abc", 2 after 25 characters, still 2 after 26, and 3 at the end.
  size_t queued = 0;
  for (const auto& [name, accepted] : cases) {
    // The return value tells the caller at once whether the name was queued, and a refused name
    // leaves the queue untouched.
    EXPECT_EQ(layer->SetDisplayName(name, nullptr, nullptr, "name"), accepted) << name;
    if (accepted) ++queued;
    EXPECT_EQ(layer->ExecutionQueue.size(), queued) << name;
  }
  EXPECT_TRUE(log.Contains("Username must be between 3 and 25 characters!"));
}

}  // namespace
}  // namespace BackendTests
