// The local backend's telemetry store, player segments, push registration
// and the cap on bug-report snapshot keys.
#include "backend/analytics/analytics_device_id.h"
#include "server/diagnostics/snapshot_keys.h"
#include "tests/server/server_fixture.h"

namespace ServerTests {
namespace {

// Each test drives one module through client requests and then counts rows in its table. Tests
// that depend on time move the server clock through clockOffsetMs instead of waiting.
class DiagnosticsModulesTest : public ServerFixture {
 protected:
  void SetUp() override { StartServer(); }
};

// Builds an event with a fixed namespace and, by default, an empty payload object, so a case needs
// to spell out just the part it is about.
Json Event(const std::string& name, Json payload = Json::object()) {
  return Json{{"EventNamespace", "custom"}, {"Name", name}, {"Payload", std::move(payload)}};
}

TEST_F(DiagnosticsModulesTest, TelemetryStoresEachEventAndAnswersOneIdPerEvent) {
  auto [player, ticket] = LoginDevice("telemetry-device");
  Reply r = Client("WriteTelemetryEvents",
                   Json{{"Events", Json::array({Event("a", {{"game_time", "123,5"}}), Event("b")})}}, ticket);
  ASSERT_EQ(r.Status, 200) << r.Body.dump();
  const auto& ids = r.Body["data"]["AssignedEventIds"];
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM telemetry_events WHERE player_id = '" + player + "'"), 2);
  // The payload column is matched as exact text: compact JSON, with "123,5" kept as a string and
  // its decimal comma untouched.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM telemetry_events WHERE payload = '{\"game_time\":\"123,5\"}'"), 1);
}

TEST_F(DiagnosticsModulesTest, TelemetryNeverStoresADeviceIdInTheClear) {
  auto [player, ticket] = LoginDevice("telemetry-device");
  // The same function the game uses to hash its device id, so the expected value is computed and
  // not written out here.
  const std::string hashed = Backend::AnalyticsDeviceId("raw-device-id");
  Reply r = Client("WriteTelemetryEvents",
                   Json{{"Events", Json::array({Event("raw", {{"device_id", "raw-device-id"}}),
                                                Event("hashed", {{"device_id", hashed}})})}},
                   ticket);
  ASSERT_EQ(r.Status, 200) << r.Body.dump();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM telemetry_events WHERE payload LIKE '%raw-device-id%'"), 0);
  // Both events must end up with this payload. The raw id is replaced by its hash, and the value
  // that is already hashed is stored as it came; hashing it again would leave a count of 1.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM telemetry_events WHERE payload = '{\"device_id\":\"" + hashed + "\"}'"), 2)
      << "a raw id is stored as the hash the game sends, so one device stays one id";
}

TEST_F(DiagnosticsModulesTest, BadTelemetryBatchesAreRefusedWithAReasonAndStoreNothing) {
  auto [player, ticket] = LoginDevice("telemetry-bad");
  Json tooMany = Json::array();
  // 201 events in one batch and, below, 65 keys in one payload are both refused for their number,
  // though each item is valid by itself.
  for (int i = 0; i < 201; ++i) tooMany.push_back(Event("e"));
  Json wide = Json::object();
  for (int i = 0; i < 65; ++i) wide["k" + std::to_string(i)] = "v";
  // The second event is bad because its payload value is a number and not text. It must take the
  // valid first event down with it, as a batch is stored whole or not at all.
  Json mixed = Json::array({Event("fine"), Event("bad", {{"n", 1}})});
  const std::vector<std::pair<std::string, Json>> cases = {
      {"not an object", Json::array()},
      {"no Events", Json::object()},
      {"Events not a list", Json{{"Events", "x"}}},
      {"empty", Json{{"Events", Json::array()}}},
      {"too many", Json{{"Events", tooMany}}},
      {"event not an object", Json{{"Events", Json::array({1})}}},
      {"name with a space", Json{{"Events", Json::array({Event("a b")})}}},
      {"missing namespace", Json{{"Events", Json::array({Json{{"Name", "a"}}})}}},
      {"long name", Json{{"Events", Json::array({Event(std::string(65, 'a'))})}}},
      {"payload not an object", Json{{"Events", Json::array({Event("a", Json::array())})}}},
      {"payload too wide", Json{{"Events", Json::array({Event("a", wide)})}}},
      {"payload too large", Json{{"Events", Json::array({Event("a", {{"x", std::string(17000, 'x')}})})}}},
      {"one bad among good", Json{{"Events", mixed}}},
  };
  for (const auto& [what, body] : cases) {
    Reply r = Client("WriteTelemetryEvents", body, ticket);
    EXPECT_EQ(r.Status, 400) << what << ": " << r.Body.dump();
    EXPECT_EQ(r.Body.value("error", ""), "InvalidParams") << what;
    // The reply has to carry a message as well as the error name, so the sender can learn which
    // rule was broken.
    EXPECT_FALSE(r.Body.value("errorMessage", "").empty()) << what;
  }
  // Counts the whole table without a player filter, so the "fine" event of the mixed batch would
  // show up here too.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM telemetry_events"), 0);
  EXPECT_NE(Client("WriteTelemetryEvents", Json{{"Events", Json::array({Event("a")})}}).Status, 200);  // no ticket
}

TEST_F(DiagnosticsModulesTest, SegmentsNameEveryPlayerAndNewOnes) {
  auto [player, ticket] = LoginDevice("segments");
  Reply r = Client("GetPlayerSegments", Json::object(), ticket);
  ASSERT_EQ(r.Status, 200);
  std::vector<std::string> ids;
  for (const auto& s : r.Body["data"]["Segments"]) ids.push_back(s["Id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"all-players", "new-players"}));
  // Sets the clock two days ahead: 2 * 24 * 3600 * 1000 = 172,800,000 ms. The same device then
  // logs in again and the player has one segment left instead of two.
  clockOffsetMs->store(2LL * 24 * 3600 * 1000);
  auto [again, ticket2] = LoginDevice("segments");
  r = Client("GetPlayerSegments", Json::object(), ticket2);
  EXPECT_EQ(r.Body["data"]["Segments"].size(), 1u);
}

TEST_F(DiagnosticsModulesTest, PushRegistrationKeepsTheLatestTokenAndRefusesBadOnes) {
  auto [player, ticket] = LoginDevice("push");
  EXPECT_EQ(Client("AndroidDevicePushNotificationRegistration", Json{{"DeviceToken", "t1"}}, ticket).Status, 200);
  EXPECT_EQ(Client("AndroidDevicePushNotificationRegistration", Json{{"DeviceToken", "t2"}}, ticket).Status, 200);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM push_registrations WHERE device_token = 't2'"), 1);
  // Together with the count before it, this shows that t2 replaced t1: one row in total, and it
  // holds t2.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM push_registrations"), 1);
  for (const Json& bad : {Json::object(), Json{{"DeviceToken", ""}}, Json{{"DeviceToken", 5}},
                          Json{{"DeviceToken", std::string(5000, 't')}}})
    EXPECT_EQ(Client("AndroidDevicePushNotificationRegistration", bad, ticket).Status, 400) << bad.dump().substr(0, 40);
}

// Eight snapshots, 0 to 7, are written and the five latest, 3 to 7, remain. Global_Data and
// Snapshot_x stay because the cap applies to keys starting with "Snapshot-", with a hyphen.
TEST_F(DiagnosticsModulesTest, OnlyTheLatestSnapshotKeysStayPerPlayer) {
  auto [player, ticket] = LoginDevice("snapshots");
  auto [other, otherTicket] = LoginDevice("snapshots-other");
  ASSERT_EQ(Client("UpdateUserData", Json{{"Data", {{"Snapshot-other", "{}"}}}}, otherTicket).Status, 200);
  ASSERT_EQ(Client("UpdateUserData", Json{{"Data", {{"Global_Data", "{}"}, {"Snapshot_x", "{}"}}}}, ticket).Status, 200);
  for (int i = 0; i < 8; ++i) {
    // Moves the clock one second before each write so the snapshots get distinct times and
    // "latest" has a clear meaning.
    clockOffsetMs->fetch_add(1000);
    ASSERT_EQ(Client("UpdateUserData", Json{{"Data", {{"Snapshot-" + std::to_string(i), "{}"}}}}, ticket).Status, 200);
  }
  // An empty Keys list asks for all of the player's data.
  Reply r = Client("GetUserData", Json{{"Keys", Json::array()}}, ticket);
  std::vector<std::string> keys;
  for (const auto& [key, value] : r.Body["data"]["Data"].items()) keys.push_back(key);
  // JSON object keys are iterated in sorted order, and a hyphen sorts before an underscore, so
  // Snapshot_x comes last although it was written before the numbered ones.
  EXPECT_EQ(keys, (std::vector<std::string>{"Global_Data", "Snapshot-3", "Snapshot-4", "Snapshot-5", "Snapshot-6",
                                            "Snapshot-7", "Snapshot_x"}));
  // The other player's snapshot is the oldest of them all and still there, so the cap is counted
  // per player.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM player_data WHERE key = 'Snapshot-other'"), 1);
}

}  // namespace
}  // namespace ServerTests
