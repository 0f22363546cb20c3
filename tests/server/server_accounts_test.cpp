// Logins, links, combined player information and the schema steps.
#include <cmath>
#include <fstream>

#include "tests/server/server_fixture.h"

#include "server/accounts/accounts_module.h"
#include "server/core/schema.h"
#include "services/sign_in/platform_auth_code.h"

namespace ServerTests {
namespace {

// Drives the login and link requests over HTTP against a server that SetUp starts afresh for each
// test, reading statuses, error codes and player ids from the replies. State is carried between
// calls by the player id and session ticket a login returns, while rows with no client request
// here are written straight through RunInTransaction. The title data test replaces the running
// server with one that has a config folder. The last two tests use no fixture: one runs schema
// steps on an in-memory database, the other tries to start a server on an address that is refused.
class ServerAccountsTest : public ServerFixture {
 protected:
  void SetUp() override { StartServer(); }

  // The age is subtracted from the current time, so 3600 gives a code made an hour ago and -3600
  // one dated an hour ahead. The default secret is the one the server under test accepts.
  std::string AuthCode(const std::string& account, int64_t ageSeconds = 0,
                       const std::string& secret = "vidhouse-local-sign-in") {
    const auto now = static_cast<int64_t>(std::time(nullptr));
    return *Services::MakePlatformAuthCode(secret, account, now - ageSeconds);
  }

  // Built before SetUp runs, so it is already in place when the server starts.
  TestSupport::LogCapture log;
};

TEST_F(ServerAccountsTest, DeviceLoginCreatesTheAccountOnceAndAnswersTheCombinedInformation) {
  // "Other" is stored but not requested below, so the exact comparison of TitleData fails if the
  // key filter is ignored.
  ASSERT_TRUE(server.RunInTransaction([](Engine::Sql::Database& db) {
    return Server::SetTitleData(db, "ConfigVersion", "12") && Server::SetTitleData(db, "Other", "x");
  }));
  // DeployingVersion is requested but has no value; the reply must leave it out rather than answer
  // null or an empty string.
  const Json info{{"GetTitleData", true},
                  {"TitleDataKeys", {"ConfigVersion", "DeployingVersion"}},
                  {"GetUserData", true},
                  {"UserDataKeys", {"Global_Data"}},
                  {"GetUserReadOnlyData", true},
                  {"UserReadOnlyDataKeys", Json::array()},
                  {"GetPlayerProfile", true},
                  {"ProfileConstraints", {{"ShowTags", true}, {"ShowLocations", true}, {"ShowDisplayName", true}}}};
  Reply first = Client("LoginWithAndroidDeviceID", Json{{"AndroidDeviceId", "dev-1"},
                                                        {"CreateAccount", true},
                                                        {"TitleId", "VIDHOUSE"},
                                                        {"InfoRequestParameters", info}});
  ASSERT_EQ(first.Status, 200) << first.Body.dump();
  const Json& data = first.Body["data"];
  EXPECT_TRUE(data["NewlyCreated"]);
  const std::string player = data["PlayerId"];
  const std::string ticket = data["SessionTicket"];
  EXPECT_GE(ticket.size(), player.size() + 1 + 32);  // at least 128 random bits after the id
  EXPECT_EQ(data["EntityToken"]["Entity"]["Id"], player);
  EXPECT_EQ(data["InfoResultPayload"]["TitleData"], (Json{{"ConfigVersion", "12"}}));
  EXPECT_EQ(data["InfoResultPayload"]["PlayerProfile"]["Locations"][0]["CountryCode"], "US");

  // The value is a string that happens to hold JSON, and the second login must return the same
  // text, not a parsed object.
  ASSERT_EQ(Client("UpdateUserData", Json{{"Data", {{"Global_Data", "{\"Version\":3}"}}}}, ticket).Status, 200);
  ASSERT_TRUE(server.RunInTransaction(
      [&](Engine::Sql::Database& db) { return Server::AddPlayerTag(db, player, "ForceDebugConfig"); }));

  // This login omits TitleId and still succeeds; only a wrong title is refused, as LoginRefusals
  // shows. CreateAccount stays true, so NewlyCreated must come from whether the device was known,
  // not from the flag.
  Reply second = Client("LoginWithAndroidDeviceID",
                        Json{{"AndroidDeviceId", "dev-1"}, {"CreateAccount", true}, {"InfoRequestParameters", info}});
  ASSERT_EQ(second.Status, 200);
  EXPECT_FALSE(second.Body["data"]["NewlyCreated"]);
  EXPECT_EQ(second.Body["data"]["PlayerId"], player);
  EXPECT_NE(second.Body["data"]["SessionTicket"], ticket);
  const Json& payload = second.Body["data"]["InfoResultPayload"];
  EXPECT_EQ(payload["UserData"]["Global_Data"]["Value"], "{\"Version\":3}");
  EXPECT_EQ(payload["PlayerProfile"]["Tags"][0]["TagValue"], "ForceDebugConfig");
  // The replaced ticket keeps a short grace for calls still in flight.
  EXPECT_EQ(Client("GetUserData", Json::object(), ticket).Status, 200);
}

TEST_F(ServerAccountsTest, LoginRefusals) {
  struct Case {
    const char* What;
    std::string Request;
    Json Body;
    int Status;
    int Code;
  };
  // Apart from the first and last entries, each body is malformed or names a wrong title and must
  // give 1000. Several set CreateAccount, so the refusal has to come before an account is made for
  // them.
  const std::vector<Case> cases = {
      {"unknown account without create", "LoginWithAndroidDeviceID", Json{{"AndroidDeviceId", "new"}}, 400, 1001},
      {"another title", "LoginWithAndroidDeviceID",
       Json{{"AndroidDeviceId", "d"}, {"CreateAccount", true}, {"TitleId", "OTHER"}}, 400, 1000},
      {"empty device id", "LoginWithAndroidDeviceID", Json{{"AndroidDeviceId", ""}, {"CreateAccount", true}}, 400, 1000},
      {"device id of the wrong type", "LoginWithAndroidDeviceID", Json{{"AndroidDeviceId", 5}}, 400, 1000},
      {"no custom id", "LoginWithCustomID", Json{{"CreateAccount", true}}, 400, 1000},
      {"create flag of the wrong type", "LoginWithCustomID", Json{{"CustomId", "c"}, {"CreateAccount", "yes"}}, 400,
       1000},
      {"info keys of the wrong type", "LoginWithCustomID",
       Json{{"CustomId", "c"}, {"CreateAccount", true}, {"InfoRequestParameters", {{"TitleDataKeys", "ConfigVersion"}}}},
       400, 1000},
      {"no auth code", "LoginWithPlatformAccount", Json{{"CreateAccount", true}}, 400, 1000},
      {"unknown request", "NoSuchRequest", Json::object(), 404, 1007},
  };
  for (const auto& c : cases) {
    Reply r = Client(c.Request, c.Body);
    EXPECT_EQ(r.Status, c.Status) << c.What;
    // A reply without an errorCode reads as 0, which matches no case, so a missing code fails too.
    EXPECT_EQ(r.Body.value("errorCode", 0), c.Code) << c.What;
  }
}

TEST_F(ServerAccountsTest, PlatformAuthCodesAreCheckedAndSingleUse) {
  const std::string code = AuthCode("acct-1");
  Reply ok = Client("LoginWithPlatformAccount", Json{{"ServerAuthCode", code}, {"CreateAccount", true}});
  ASSERT_EQ(ok.Status, 200) << ok.Body.dump();
  const std::string player = ok.Body["data"]["PlayerId"];
  // A second code for the same account can be made within the same second, yet must not count as a
  // reuse of the first. It has to lead to the same player.
  EXPECT_EQ(Client("LoginWithPlatformAccount", Json{{"ServerAuthCode", AuthCode("acct-1")}, {"CreateAccount", true}})
                .Body["data"]["PlayerId"],
            player);

  std::string tampered = AuthCode("acct-1");
  // Index 5 lies just past a five-character prefix like the "psc1." of the garbage case. Both
  // account names have six characters, so the code keeps its length and only the account differs.
  tampered.replace(5, 6, "acct-2");  // another account, same signature
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"reused", code},
      {"wrong secret", AuthCode("acct-1", 0, "another secret")},
      {"expired", AuthCode("acct-1", 3600)},
      {"from the future", AuthCode("acct-1", -3600)},
      {"tampered", tampered},
      {"garbage", "psc1.x.y.z.w"},
  };
  // All causes share one status and error code. CreateAccount is set, so a refusal cannot be put
  // down to an unknown account, which would give 400 and 1001.
  for (const auto& [what, c] : refused) {
    Reply r = Client("LoginWithPlatformAccount", Json{{"ServerAuthCode", c}, {"CreateAccount", true}});
    EXPECT_EQ(r.Status, 401) << what;
    EXPECT_EQ(r.Body.value("errorCode", 0), 1003) << what;
  }
}

TEST_F(ServerAccountsTest, LinkingADeviceNeedsForceWhenAnotherAccountHasIt) {
  auto [deviceOwner, deviceTicket] = LoginDevice("dev-shared");
  Reply platform =
      Client("LoginWithPlatformAccount", Json{{"ServerAuthCode", AuthCode("acct-9")}, {"CreateAccount", true}});
  const std::string platformPlayer = platform.Body["data"]["PlayerId"];
  const std::string platformTicket = platform.Body["data"]["SessionTicket"];
  ASSERT_NE(platformPlayer, deviceOwner);

  Reply claimed = Client("LinkAndroidDeviceID", Json{{"AndroidDeviceId", "dev-shared"}}, platformTicket);
  EXPECT_EQ(claimed.Status, 409);
  // LoginDevice creates an account for an unknown device, so getting the old owner back proves
  // that the refused claim neither moved nor removed the link.
  EXPECT_EQ(LoginDevice("dev-shared").first, deviceOwner);

  EXPECT_EQ(Client("LinkAndroidDeviceID", Json{{"AndroidDeviceId", "dev-shared"}, {"ForceLink", true}}, platformTicket)
                .Status,
            200);
  EXPECT_EQ(LoginDevice("dev-shared").first, platformPlayer);
  // Without a ticket there is no player to link to, so the answer is 401 and not the 409 of a
  // conflict.
  EXPECT_EQ(Client("LinkAndroidDeviceID", Json{{"AndroidDeviceId", "dev-shared"}}).Status, 401);
}

TEST_F(ServerAccountsTest, TitleDataComesFromTheConfigFolderAndTheTable) {
  // Settings() names the same database file for both servers, so the fixture's server is stopped
  // before the second one starts.
  server.Stop();
  std::filesystem::create_directories(dir.Path() / "config");
  std::ofstream(dir.Path() / "config" / "title_data.json") << R"({"ConfigVersion":"7","YoutubeStats":{"a":1}})";
  Server::ServerSettings s = Settings();
  s.ConfigFolder = (dir.Path() / "config").string();
  Server::LocalServer withConfig;
  ASSERT_TRUE(withConfig.Start(s));
  // The fixture's Post and Client helpers address its own server, so these requests are built by
  // hand and one request object is reused for both calls.
  Engine::Net::HttpRequest request;
  request.Url = withConfig.BaseUrl() + "/Client/LoginWithCustomID";
  request.Body = Json{{"CustomId", "c"}, {"CreateAccount", true}}.dump();
  auto login = Json::parse(Engine::Net::HttpClient::SendBlocking(request).Body);
  request.Url = withConfig.BaseUrl() + "/Client/GetTitleData";
  request.Body = "{}";
  request.Headers = {{"X-Authorization", login["data"]["SessionTicket"]}};
  auto title = Json::parse(Engine::Net::HttpClient::SendBlocking(request).Body);
  EXPECT_EQ(title["data"]["Data"]["ConfigVersion"], "7");
  // Title data values are answered as strings: the nested object arrives as compact JSON text,
  // while "7", already a string, gains no extra quotes.
  EXPECT_EQ(title["data"]["Data"]["YoutubeStats"], "{\"a\":1}");
}

TEST(ServerSchemaTest, StepsRunOnceInOrderAndAFailingStepLeavesNothing) {
  TestSupport::LogCapture log;
  Engine::Sql::Database db;
  ASSERT_TRUE(db.OpenInMemory());
  std::vector<Server::Migration> steps = {
      {1, "CREATE TABLE a (x INTEGER);", nullptr},
      {2, "INSERT INTO a VALUES (1);", nullptr},
  };
  ASSERT_TRUE(Server::ApplyMigrations(db, "m", steps));
  ASSERT_TRUE(Server::ApplyMigrations(db, "m", steps));  // nothing runs twice
  // Counts the rows of the table the steps fill; -1 means no row could be read, which no
  // expectation accepts.
  auto count = [&] {
    auto st = db.Prepare("SELECT COUNT(*) FROM a");
    return st.Step() ? st.Int(0) : -1;
  };
  // A repeated step 2 would have left two rows here.
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(Server::SchemaVersion(db, "m"), 2);

  // The first INSERT is valid and the second names a missing table. The count staying at 1 instead
  // of 2 shows that the whole step is rolled back, and the version stays at 2 with it.
  steps.push_back({3, "INSERT INTO a VALUES (2); INSERT INTO nowhere VALUES (3);", nullptr});
  EXPECT_FALSE(Server::ApplyMigrations(db, "m", steps));
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(Server::SchemaVersion(db, "m"), 2);

  // A database written by a newer server is not touched.
  std::vector<Server::Migration> older = {{1, "CREATE TABLE a (x INTEGER);", nullptr}};
  // The database records version 2 for "m" while this list ends at 1, which is how a newer schema
  // is recognised.
  EXPECT_FALSE(Server::ApplyMigrations(db, "m", older));
  // Gaps in the numbering are a programming error caught at start.
  std::vector<Server::Migration> gap = {{1, "SELECT 1;", nullptr}, {3, "SELECT 1;", nullptr}};
  // "g" has no recorded version and both statements are harmless, so only the jump from 1 to 3 can
  // make this fail.
  EXPECT_FALSE(Server::ApplyMigrations(db, "g", gap));
}

TEST(ServerStartTest, OnlyLoopbackAddressesAreServed) {
  TestSupport::LogCapture log;
  Server::LocalServer server;
  Server::ServerSettings s;
  s.ListenAddress = "0.0.0.0";
  EXPECT_FALSE(server.Start(s));
  EXPECT_FALSE(server.IsRunning());
}

}  // namespace
}  // namespace ServerTests
