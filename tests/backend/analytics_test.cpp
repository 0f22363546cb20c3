// Analytics events: the common parameters, the SDKs each event reaches, and
// the batched telemetry written to the local backend.
#include "backend/analytics/analytics_device_id.h"
#include "backend/analytics/attribution_callbacks.h"
#include "backend/analytics/orr_analytics.h"
#include "backend/login/backend_login.h"
#include "backend/save_game.h"
#include "engine/net/crypto.h"
#include "services/sdks/analytics_sdk.h"
#include "services/sdks/attribution_sdk.h"
#include "services/sdks/social_sdk.h"
#include "tests/backend/call_layer_fixture.h"

namespace BackendTests {
namespace {

using Orrindale::AnalyticParameters;
using Orrindale::OrrAnalytics;
namespace Sdk = Orrindale::Sdk;

// The analytics class and the recording SDKs are reached through static calls, so their state
// outlives a single test. Each test starts from a reset, otherwise the exact counts below would
// include events from the one before.
class AnalyticsTest : public CallLayerTest {
 protected:
  void SetUp() override {
    CallLayerTest::SetUp();
    OrrAnalytics::ResetForTests();
    Sdk::AnalyticsSdk::Reset();
    Sdk::AttributionSdk::Reset();
    Sdk::DeepLinkSdk::Reset();
    Sdk::SocialSdk::Reset();
  }
  void TearDown() override {
    OrrAnalytics::ResetForTests();
    Scripts::SaveGame::ClearRecords();
    CallLayerTest::TearDown();
  }
  // Keeps the order and any duplicates of the list, so a comparison with the result checks the
  // sequence as well as the names.
  static std::vector<std::string> Names(const std::vector<std::pair<std::string, std::string>>& list) {
    std::vector<std::string> names;
    for (const auto& [name, value] : list) names.push_back(name);
    return names;
  }
  // A missing parameter gives "<absent>", which keeps it apart from one sent with an empty value,
  // as "prestige" is before the game is ready.
  static std::string Value(const Sdk::SdkEvent& event, const std::string& name) {
    for (const auto& [key, value] : event.Parameters)
      if (key == name) return value;
    return "<absent>";
  }
};

// The order matters: the first test compares these names as a sequence.
const std::vector<std::string> kCommon = {"prestige",   "world_id",   "test_bucket",
                                          "game_version", "session_id", "playfab_id",
                                          "device_id",  "game_time",  "received_conversion_data",
                                          "organic",    "local_time", "server_time",
                                          "country"};

TEST_F(AnalyticsTest, OneEventCarriesTheCallersMembersThenTheThirteenCommonParametersInOrder) {
  // "item" is passed first but expected second, since the caller's members come out sorted by
  // name. "country" is also a common parameter, which lets the test see what happens when the two
  // collide.
  OrrAnalytics::LogEvent("shop_purchase", {{"item", "crate"}, {"country", "caller"}});
  const auto sent = Sdk::AnalyticsSdk::Sent().Events();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Name, "shop_purchase");
  std::vector<std::string> expected = {"country", "item"};  // the caller's, "country" in its own place
  for (const auto& name : kCommon)
    if (name != "country") expected.push_back(name);
  EXPECT_EQ(Names(sent[0].Parameters), expected);
  // Before the game is ready; no account record; no login; no conversion data.
  EXPECT_EQ(Value(sent[0], "prestige"), "");
  EXPECT_EQ(Value(sent[0], "world_id"), "");
  // The common value replaces the caller's "caller", while the name keeps the caller's position in
  // the list.
  EXPECT_EQ(Value(sent[0], "country"), "--");
  EXPECT_EQ(Value(sent[0], "game_time"), "-1");
  EXPECT_EQ(Value(sent[0], "server_time"), "0");
  EXPECT_EQ(Value(sent[0], "received_conversion_data"), "False");
  EXPECT_EQ(Value(sent[0], "item"), "crate");
  // The same event reached both attribution SDKs and the telemetry batch, not the social SDK.
  EXPECT_EQ(Sdk::AttributionSdk::Sent().Total(), 1u);
  EXPECT_EQ(Sdk::DeepLinkSdk::Sent().Total(), 1u);
  EXPECT_EQ(Sdk::SocialSdk::Sent().Total(), 0u);
  const auto batch = OrrAnalytics::BatchedTelemetryEvents();
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0].EventNamespace, "custom");
  // Two members from the caller and thirteen common ones, with "country" counted once: 2 + 13 - 1
  // = 14.
  EXPECT_EQ(batch[0].Payload.size(), 14u);
}

TEST_F(AnalyticsTest, EventsNameTheDeviceByASaltedHashNeverByItsId) {
  const std::string& deviceId = Backend::BackendLogin::GetDeviceID();
  ASSERT_FALSE(deviceId.empty());
  // The SOCIAL flag is needed for the social SDK to receive a copy; without one, the back() on its
  // event list below would have no element to return.
  OrrAnalytics::LogEvent("e", {}, AnalyticParameters::SOCIAL);
  const std::string sent = Value(Sdk::AnalyticsSdk::Sent().Events().back(), "device_id");
  EXPECT_EQ(sent, Backend::AnalyticsDeviceId(deviceId));
  EXPECT_TRUE(Backend::IsAnalyticsDeviceId(sent));
  EXPECT_NE(sent, Engine::Net::Sha256Hex(deviceId)) << "salted, not a plain hash of the id";
  const std::vector<Sdk::SdkEvent> events = {Sdk::AnalyticsSdk::Sent().Events().back(),
                                             Sdk::AttributionSdk::Sent().Events().back(),
                                             Sdk::SocialSdk::Sent().Events().back()};
  // Searches all the values, not just "device_id", so the raw id is also caught under another name
  // or inside a longer text.
  for (const auto& event : events)
    for (const auto& [key, value] : event.Parameters) EXPECT_EQ(value.find(deviceId), std::string::npos) << key;
  const auto batch = OrrAnalytics::BatchedTelemetryEvents();
  ASSERT_FALSE(batch.empty());
  for (const auto& [key, value] : batch.back().Payload) EXPECT_EQ(value.find(deviceId), std::string::npos) << key;
}

TEST_F(AnalyticsTest, ReadyGameFillsPrestigeAndWorldAndConversionFlagsReadTrue) {
  // These functions and the conversion callback have to be in place before LogEvent, because the
  // test reads the values from the event recorded by that call.
  OrrAnalytics::Context().GameReady = [] { return true; };
  OrrAnalytics::Context().CurrentPrestige = [] { return 3; };
  OrrAnalytics::Context().ActiveWorldConfigId = [] { return std::string("World1"); };
  Scripts::SDKs::AttributionCallbacks::OnConversionDataSuccess(R"({"install_status":"ORGANIC"})");
  OrrAnalytics::LogEvent("prestiged");
  const auto event = Sdk::AnalyticsSdk::Sent().Events().back();
  EXPECT_EQ(Value(event, "prestige"), "3");
  EXPECT_EQ(Value(event, "world_id"), "World1");
  EXPECT_EQ(Value(event, "received_conversion_data"), "True");
  // The install status "ORGANIC" shows up as the text "True", with a capital letter like the flag
  // above it.
  EXPECT_EQ(Value(event, "organic"), "True");
}

TEST_F(AnalyticsTest, GameTimeFollowsTheDeviceSeparatorAndLocalTimeAlwaysUsesAPoint) {
  Scripts::SaveGame::GlobalData.emplace();
  // 123.5 has an exact binary form, so the expected text depends on the separator alone and not on
  // rounding.
  Scripts::SaveGame::GlobalData->GameTime = 123.5;
  OrrAnalytics::Context().DecimalSeparator = [] { return ','; };
  OrrAnalytics::LogEvent("e");
  const auto event = Sdk::AnalyticsSdk::Sent().Events().back();
  EXPECT_EQ(Value(event, "game_time"), "123,5");
  // The local time changes from run to run, so the test looks for a stray comma instead of
  // comparing the whole text.
  EXPECT_EQ(Value(event, "local_time").find(','), std::string::npos);
}

TEST_F(AnalyticsTest, SocialCopiesGetUnderscoresAndTheOtherSdksKeepHyphens) {
  OrrAnalytics::LogEvent("prestige_003", {{"game-time-x", "1"}}, AnalyticParameters::SOCIAL);
  const auto social = Sdk::SocialSdk::Sent().Events();
  ASSERT_EQ(social.size(), 1u);
  EXPECT_EQ(Value(social[0], "game_time_x"), "1");
  // Looking up the old spelling as well shows that the name was replaced, not added a second time.
  EXPECT_EQ(Value(social[0], "game-time-x"), "<absent>");
  EXPECT_EQ(Value(Sdk::AttributionSdk::Sent().Events().back(), "game-time-x"), "1");
}

TEST_F(AnalyticsTest, TheCallersMapIsCopiedNotKept) {
  {
    Orrindale::AnalyticsParameters scratch{{"a", "1"}};
    OrrAnalytics::LogEvent("e", scratch);
    // Changed after the call and then destroyed with the scope, so a batch that referred to the
    // caller's map could not still read "1".
    scratch["a"] = "changed";
  }
  EXPECT_EQ(OrrAnalytics::BatchedTelemetryEvents()[0].Payload.at("a"), "1");
}

TEST_F(AnalyticsTest, OneFlushIsOneRequestAndAnEventDuringTheFlushWaitsForTheNext) {
  std::vector<std::vector<std::string>> requests;
  // Holds the writer's completion callback, so the test itself decides when the first request
  // counts as answered.
  std::function<void(bool, const std::string&)> answer;
  OrrAnalytics::SetTelemetryWriter([&](std::vector<OrrAnalytics::TelemetryEvent> events, auto done) {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.Name);
    requests.push_back(names);
    answer = done;
  });
  OrrAnalytics::FlushTelemetryEvents();
  EXPECT_TRUE(requests.empty());  // an empty batch sends nothing
  OrrAnalytics::LogEvent("one");
  OrrAnalytics::LogEvent("two");
  OrrAnalytics::FlushTelemetryEvents();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], (std::vector<std::string>{"one", "two"}));
  OrrAnalytics::LogEvent("during");  // the first answer has not come yet
  answer(true, "a, b");
  // The second flush must send "during" alone: the two answered events are gone from the batch,
  // and the one logged while they were under way is still there.
  OrrAnalytics::FlushTelemetryEvents();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1], (std::vector<std::string>{"during"}));
}

TEST_F(AnalyticsTest, BatchesLargerThanARequestTakesAreSplit) {
  std::vector<size_t> sizes;
  OrrAnalytics::SetTelemetryWriter(
      [&](std::vector<OrrAnalytics::TelemetryEvent> events, auto) { sizes.push_back(events.size()); });
  for (int i = 0; i < 450; ++i) OrrAnalytics::LogEvent("e");
  OrrAnalytics::FlushTelemetryEvents();
  // 450 events at no more than 200 a request make two full requests and a rest of 50.
  EXPECT_EQ(sizes, (std::vector<size_t>{200, 200, 50}));
}

TEST_F(AnalyticsTest, FlushWritesTheBatchToTheBackendWhichStoresItWithIds) {
  // The login comes first because a flush without one leaves the events in the batch, as the next
  // test shows.
  ASSERT_FALSE(LoginCustom("telemetry-player").empty());
  Scripts::SaveGame::GlobalData.emplace();
  Scripts::SaveGame::GlobalData->GameTime = 7.25;
  OrrAnalytics::Context().DecimalSeparator = [] { return ','; };
  TestSupport::LogCapture log;
  OrrAnalytics::LogEvent("session_start");
  OrrAnalytics::LogEvent("Login");
  OrrAnalytics::FlushTelemetryEvents();
  // The write is answered later, so the test runs on until the log reports it and reads the table
  // after that.
  ASSERT_TRUE(RunUntil([&] { return log.Contains("Analytics Events sent: "); }));
  std::vector<std::pair<std::string, std::string>> stored;
  ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
    // Sorting by seq makes the row order predictable: stored[0] is "session_start" and stored[1]
    // is "Login".
    auto st = db.Prepare("SELECT name, payload FROM telemetry_events ORDER BY seq");
    while (st.Step()) stored.emplace_back(st.Text(0), st.Text(1));
    return true;
  }));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].first, "session_start");
  // The game time is stored as text, comma included; a JSON number could not hold "7,25".
  EXPECT_EQ(Json::parse(stored[1].second)["game_time"], "7,25");
}

TEST_F(AnalyticsTest, BeforeLoginTheBatchWaitsAndAFailedWriteLosesOnlyItsEvents) {
  TestSupport::LogCapture log;
  OrrAnalytics::LogEvent("early");
  OrrAnalytics::FlushTelemetryEvents();
  EXPECT_EQ(OrrAnalytics::BatchedTelemetryEvents().size(), 1u);  // nothing to send it with yet
  ASSERT_FALSE(LoginCustom("telemetry-failure").empty());
  // Stopped after the login, so the flush has a player to write for but no server to answer it.
  server.Stop();
  OrrAnalytics::FlushTelemetryEvents();
  // The batch is emptied by the flush itself, before the result of the write is known.
  EXPECT_TRUE(OrrAnalytics::BatchedTelemetryEvents().empty());
  ASSERT_TRUE(RunUntil([&] { return log.Contains("Write Event Error: "); }, 400));
  EXPECT_TRUE(OrrAnalytics::BatchedTelemetryEvents().empty());  // not queued again
}

}  // namespace
}  // namespace BackendTests
