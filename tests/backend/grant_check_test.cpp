// The comparison of a server grant with the device's prediction, and the
// granting call that applies it.
#include "tests/backend/call_layer_fixture.h"

namespace BackendTests {
namespace {

using Backend::BackendWrappers;
using Backend::GrantItemsResponse;
using Backend::ItemInstance;

// Checks the comparison of a granted reply with what the client predicted, first as a plain
// function and then inside the granting call. The table passes items and currencies straight to
// ValidateClientPredictedAgainstServer. The call tests send a grant as the request's text, let the
// layer run, and look at the callback, the log, the pop-ups and the queue. A match reaches the
// callback, a mismatch shows an error instead, and a call without predictions skips the
// comparison.
ItemInstance Card(const std::string& id, std::optional<int> uses) {
  ItemInstance i;
  i.ItemId = id;
  i.UsesIncrementedBy = uses;
  return i;
}

class GrantCheckTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The comparison leaves out the current world's soft currency, which it can only recognize
    // through the hooks, so the name is set before they are installed.
    hooks->WorldCurrency = "World1_Soft";
    Backend::InstallHooks(hooks);
  }
  void TearDown() override {
    Backend::InstallHooks(nullptr);
    EngineTest::TearDown();
  }
  std::shared_ptr<RecordingHooks> hooks = std::make_shared<RecordingHooks>();
  TestSupport::LogCapture log;
};

TEST_F(GrantCheckTest, PredictionTable) {
  struct Case {
    const char* What;
    std::vector<ItemInstance> Items;
    std::map<std::string, double> ServerCurrencies;
    BackendWrappers::Cards Cards;
    BackendWrappers::Currencies Currencies;
    bool Matches;
  };
  // Apart from soft currency, both sides must agree in both directions: something extra on either
  // side is a mismatch. Instances of one id are compared one by one and not summed, so two
  // instances of 2 match a predicted 2, while 2 and 1 do not. A card without a count never equals
  // a predicted one.
  const std::vector<Case> cases = {
      {"only soft currency against nothing", {}, {{"World1_Soft", 120.5}, {"SOFT", 3}}, {}, {}, true},
      {"soft currency predicted but not granted", {}, {}, {}, {{"World1_Soft", 5}, {"SOFT", 1}}, true},
      {"three cards matched", {Card("gamer", 3)}, {}, {{"gamer", 3}}, {}, true},
      {"two of three cards", {Card("gamer", 2)}, {}, {{"gamer", 3}}, {}, false},
      {"cards without a count", {Card("gamer", std::nullopt)}, {}, {{"gamer", 3}}, {}, false},
      {"a currency of 50.0 against 50", {}, {{"HC", 50.0}}, {}, {{"HC", 50}}, true},
      {"a currency of 50.5 against 50", {}, {{"HC", 50.5}}, {}, {{"HC", 50}}, false},
      {"a predicted currency the server did not grant", {}, {}, {}, {{"HC", 5}}, false},
      {"a granted currency that was not predicted", {}, {{"HC", 5}}, {}, {}, false},
      {"a granted card that was not predicted", {Card("x", 1)}, {}, {}, {}, false},
      {"a predicted card that was not granted", {}, {}, {{"x", 1}}, {}, false},
      {"two instances of an id both equal", {Card("x", 2), Card("x", 2)}, {}, {{"x", 2}}, {}, true},
      {"two instances of an id, the second differs", {Card("x", 2), Card("x", 1)}, {}, {{"x", 2}}, {}, false},
      {"everything at once", {Card("a", 1), Card("b", 4)}, {{"HC", 10}, {"World1_Soft", 99}}, {{"a", 1}, {"b", 4}},
       {{"HC", 10}}, true},
  };
  for (const auto& c : cases) {
    GrantItemsResponse response;
    response.ItemGrantResults = c.Items;
    response.Currencies = c.ServerCurrencies;
    EXPECT_EQ(BackendWrappers::ValidateClientPredictedAgainstServer(&response, c.Cards, c.Currencies), c.Matches)
        << c.What;
  }
  // A null response fails even when nothing was predicted.
  EXPECT_FALSE(BackendWrappers::ValidateClientPredictedAgainstServer(nullptr, {}, {}));
  EXPECT_TRUE(log.Contains("Response for validating client against server was null!!!"));
}

class GrantCallTest : public CallLayerTest {
 protected:
  // The grant travels as the echo request's text under the function name "Grant", so each test
  // decides what the server hands back.
  Backend::ServerScriptRequest<EchoRequest> Grant(const Json& grant) {
    auto request = Echo("grant", grant.dump());
    request.FunctionName = "Grant";
    return request;
  }
};

TEST_F(GrantCallTest, AMatchingGrantReachesTheCallbackOnce) {
  // "World1_Soft" is granted but missing from the prediction below, and the call still has to
  // match.
  const Json grant{{"ItemGrantResults", {{{"ItemId", "gamer"}, {"UsesIncrementedBy", 3}}}},
                   {"Currencies", {{"HC", 5}, {"World1_Soft", 10}}}};
  int calls = 0;
  GrantItemsResponse got;
  layer->ExecuteAzureGrantItemsFunction(Grant(grant), [&](const GrantItemsResponse& r) {
    ++calls;
    got = r;
  }, BackendWrappers::Cards{{"gamer", 3}}, BackendWrappers::Currencies{{"HC", 5}});
  // An empty queue means the call has finished, including its comparison.
  ASSERT_TRUE(RunUntil([&] { return layer->ExecutionQueue.empty(); }));
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(got.ItemGrantResults.size(), 1u);
  EXPECT_EQ(got.Currencies.at("World1_Soft"), 10);
  EXPECT_TRUE(log.Contains("Processing grant items function"));
  EXPECT_TRUE(log.Contains("Finished validating items"));
  EXPECT_TRUE(hooks->PopUps.empty());
}

TEST_F(GrantCallTest, AGrantWithoutPredictionIsNotChecked) {
  int calls = 0;
  // Passing no predictions differs from passing empty ones. Against empty maps the granted 7 of
  // "HC" would be a mismatch.
  layer->ExecuteAzureGrantItemsFunction(Grant(Json{{"Currencies", {{"HC", 7}}}}),
                                        [&](const GrantItemsResponse&) { ++calls; }, std::nullopt, std::nullopt);
  ASSERT_TRUE(RunUntil([&] { return layer->ExecutionQueue.empty(); }));
  // Extra frames give a repeated callback time to show up before the count is checked.
  Frames(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(GrantCallTest, AMismatchShowsServerErrorQuitsOnItsButtonAndFreesTheQueue) {
  // The server grants two cards where the client predicted three; the currency agrees, so the
  // cards alone cause the mismatch.
  const Json grant{{"ItemGrantResults", {{{"ItemId", "gamer"}, {"UsesIncrementedBy", 2}}}}, {"Currencies", {{"HC", 5}}}};
  int calls = 0;
  layer->ExecuteAzureGrantItemsFunction(Grant(grant), [&](const GrantItemsResponse&) { ++calls; },
                                        BackendWrappers::Cards{{"gamer", 3}}, BackendWrappers::Currencies{{"HC", 5}});
  bool next = false;
  // Waits in the queue behind the failing grant. Its reply proves that a mismatch does not block
  // later calls.
  layer->ExecuteAzureFunction<EchoReply>(Echo("next"), [&](const EchoReply&) { next = true; });
  ASSERT_TRUE(RunUntil([&] { return next; }));
  EXPECT_EQ(calls, 0);
  // The server's cards are printed without brackets, unlike the other three lists, and the text
  // must match exactly.
  EXPECT_TRUE(log.Contains("Client Server mismatch! ClientCards: [gamer, 3], ClientCurrencies: [HC, 5]\nServerCards: "
                           "gamer, 2, ServerCurrencies: [HC, 5]"));
  ASSERT_EQ(hooks->PopUps.size(), 1u);
  const PopUp& p = hooks->PopUps[0];
  EXPECT_EQ(p.Kind, "common");
  EXPECT_EQ(p.Title, "Server Error!");
  EXPECT_EQ(p.Text, "The server ran into an issue. Please restart and try again.");
  EXPECT_EQ(p.Button, "Restart");
  // Showing the pop-up does not quit by itself; that happens when its button is pressed.
  EXPECT_EQ(hooks->Quits, 0);
  p.OnButton();
  EXPECT_EQ(hooks->Quits, 1);
}

TEST_F(GrantCallTest, AMissingGrantIsAMismatchWithoutTheMismatchLine) {
  int calls = 0;
  // An empty Json value is written as "null", so the reply carries no grant at all. Predictions
  // are given, so the comparison still runs.
  layer->ExecuteAzureGrantItemsFunction(Grant(Json()), [&](const GrantItemsResponse&) { ++calls; },
                                        BackendWrappers::Cards{{"gamer", 1}}, BackendWrappers::Currencies{});
  ASSERT_TRUE(RunUntil([&] { return !hooks->PopUps.empty(); }));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(hooks->PopUps[0].Title, "Server Error!");
  EXPECT_TRUE(log.Contains("Response for validating client against server was null!!!"));
  // Without a response there are no server values to print, so only the null message is logged.
  EXPECT_FALSE(log.Contains("Client Server mismatch!"));
}

}  // namespace
}  // namespace BackendTests
