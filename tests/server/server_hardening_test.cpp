// Hostile requests against the real server on loopback: deep nesting,
// forged grants, replayed sign-in codes, wrong error names.
#include "tests/server/server_fixture.h"

#include <string>

#include "server/core/outside_json.h"
#include "server/core/session_store.h"
#include "server/listen_address.h"
#include "services/sign_in/platform_auth_code.h"

namespace ServerTests {
namespace {

// Wraps the number 1 in `depth` objects, so Nested(2) is {"a":{"a":1}} and the bracket depth of
// the text equals the argument. Each level costs six characters, five to open and one to close,
// which makes the length 6 * depth + 1 and keeps it within the reserved size.
std::string Nested(int depth) {
  std::string text;
  text.reserve(static_cast<size_t>(depth) * 6 + 2);
  for (int i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  text.append(static_cast<size_t>(depth), '}');
  return text;
}

class ServerHardeningTest : public ServerFixture {
 protected:
  void SetUp() override { StartServer(); }
  // Constructed with the fixture object, before SetUp starts the server, so the capture is already
  // in place when the server begins to log.
  TestSupport::LogCapture log;
};

TEST(OutsideJsonTest, DepthCountsBracketsOutsideStringsOnly) {
  struct Case {
    std::string Text;
    int Limit;
    bool Within;
  };
  // The limit is inclusive: 256 levels pass a limit of 256 and 257 do not. An escaped quote keeps
  // the string open, so the brackets after it don't count; an escaped backslash does not, so in
  // the fifth case the string ends and the three real levels exceed 2. Text need not be balanced
  // either: leading closers followed by one opener stay within 1.
  const std::vector<Case> cases = {
      {"{}", 1, true},
      {"[[]]", 1, false},
      {R"({"a":"[[[[[[[["})", 1, true},
      {R"({"a":"\"[[["})", 1, true},
      {R"(["\\",[[]]])", 2, false},
      {"]]]]{", 1, true},
      {Nested(256), 256, true},
      {Nested(257), 256, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Server::JsonDepthWithin(c.Text, c.Limit), c.Within) << c.Text;
}

TEST_F(ServerHardeningTest, DeeplyNestedBodiesAreRefusedAndTheServerKeepsAnswering) {
  auto [player, ticket] = LoginDevice("deep-device");
  // 420,001 characters of JSON. The answers below must be 400 and not 413, so this has to stay
  // under the server's body limit while being far too deep to parse recursively.
  const std::string deep = Nested(70'000);
  // A client script call with a deep FunctionParameter.
  Reply script = Post("/Client/ExecuteCloudScript",
                      R"({"FunctionName":"GetServerTime","FunctionParameter":)" + deep + "}", ticket);
  EXPECT_EQ(script.Status, 400);
  EXPECT_EQ(script.Body.value("error", ""), "InvalidArguments");
  // The function host with the same argument record.
  Reply host = Post("/api/GetServerTime", Backend::PercentEscapeBody(R"({"Arg":)" + deep + "}"));
  EXPECT_EQ(host.Status, 400);
  // The function host wraps its error envelope in a JSON string, unlike the client routes, so the
  // error name is looked for in the text and not read as a member.
  ASSERT_TRUE(host.Body.is_string());
  EXPECT_NE(host.Body.get<std::string>().find("InvalidArguments"), std::string::npos);
  // The entity script route.
  Reply entity = Post("/CloudScript/ExecuteFunction", R"({"FunctionName":"GetServerTime","FunctionParameter":)" + deep + "}");
  EXPECT_EQ(entity.Status, 400);
  // A stored value is read back by server code later: refused too.
  Reply value = Client("UpdateUserData", Json{{"Data", {{"Deep", Nested(300)}}}}, ticket);
  // The request itself is shallow, because Nested(300) travels as a string. Only a check of the
  // text inside the value can refuse it.
  EXPECT_EQ(value.Status, 400);
  EXPECT_EQ(value.Body.value("error", ""), "InvalidArguments");
  // Moderate nesting still works, and the server is alive.
  Reply fine = Post("/Client/ExecuteCloudScript",
                    R"({"FunctionName":"GetServerTime","FunctionParameter":)" + Nested(200) + "}", ticket);
  // The request object adds one level, so this body is 201 deep.
  EXPECT_EQ(fine.Status, 200) << fine.Body.dump();
  EXPECT_TRUE(Function("GetServerTime", Json::object()).Body["Success"]);
}

TEST_F(ServerHardeningTest, APathThatIsNotTextIsRefusedByNameAndTheServerKeepsAnswering) {
  // Bytes that are not UTF-8 (sent escaped, decoded by the server): the
  // refusal quotes the path, and must still be JSON.
  for (const std::string path : {"/%ff%fe/Client/Login", "/Cli%CAnt/LoginWithCustomID", "/%00%01"}) {
    SCOPED_TRACE(path);
    Reply refused = Post(path, "{}");
    EXPECT_EQ(refused.Status, 404);
    // By default nlohmann's dump throws on bytes that are not UTF-8, so a refusal that quoted the
    // raw path unchanged could not be serialized. Reading the error name from the body shows that
    // a proper JSON answer came back.
    EXPECT_EQ(refused.Body.value("error", ""), "NotFound") << refused.Body.dump();
  }
  EXPECT_TRUE(Function("GetServerTime", Json::object()).Body["Success"]);
}

TEST_F(ServerHardeningTest, SignInCodesWithAbsurdTimesAreRefusedAndAcceptedCodesStayUsed) {
  const std::string secret(Server::kDefaultSignInSecret);
  auto login = [&](const std::string& code) {
    return Client("LoginWithPlatformAccount", Json{{"ServerAuthCode", code}, {"CreateAccount", true}}).Status;
  };
  // Correctly signed, but issued at times no clock reaches.
  for (int64_t issued : {INT64_MIN, INT64_MIN + 1, int64_t{-1}, INT64_MAX, INT64_MAX - 30}) {
    // The signature is valid, so the refusal has to come from the time alone. At these extremes a
    // plain `now - issued` or `issued + allowance` can overflow int64 and wrap into a range that
    // looks acceptable. The second attempt shows that a refused code does not become usable by
    // being sent again.
    const std::string code = *Services::MakePlatformAuthCode(secret, "acct-odd", issued);
    EXPECT_EQ(login(code), 401) << issued;
    EXPECT_EQ(login(code), 401) << issued;
  }
  // A good code is single use for as long as it could be accepted at all.
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  // Issued 50 seconds ahead of the clock and still accepted, which lengthens the time the code
  // could stay acceptable. The record of its use has to last just as long.
  const std::string code = *Services::MakePlatformAuthCode(secret, "acct-good", now + 50);
  EXPECT_EQ(login(code), 200);
  for (int64_t laterSeconds : {int64_t{0}, int64_t{120}, int64_t{600}}) {
    // Moves the server's clock without sleeping. The code is 50 seconds in the future at offset 0,
    // 70 seconds old at 120 and 550 seconds old at 600; the answer must be 401 whether it is
    // refused as used or as too old.
    clockOffsetMs->store(laterSeconds * 1000);
    EXPECT_EQ(login(code), 401) << laterSeconds;
  }
}

TEST(ServerSecretTest, TheDefaultSecretIsReportedOutsideTheGame) {
  TestSupport::TempDir dir;
  for (bool inProcess : {false, true}) {
    // A new capture for each round, created before Start, so it sees the startup message and the
    // expected count of 0 is not mixed with the 1 from the round before.
    TestSupport::LogCapture log;
    Server::ServerSettings settings;
    settings.InProcess = inProcess;
    Server::LocalServer server;
    ASSERT_TRUE(server.Start(settings));
    EXPECT_EQ(log.Count("default secret"), inProcess ? 0u : 1u) << inProcess;
  }
}

TEST_F(ServerHardeningTest, SessionsAreReplacedPerDeviceCappedPerPlayerAndSwept) {
  // Counts the player's rows directly in the table, because a refused ticket alone would not show
  // whether its row was deleted. The -1 stands for a count that could not be read, so it can't
  // pass for "no rows".
  auto rows = [&](const std::string& player) {
    int64_t n = -1;
    server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto st = db.Prepare("SELECT COUNT(*) FROM sessions WHERE player_id = ?1");
      st.Bind(1, player);
      n = st.Step() ? st.Int(0) : -1;
      return true;
    });
    return n;
  };
  auto [player, firstTicket] = LoginDevice("session-device");
  // Using the first ticket once makes the 401 further down prove more: a session the server
  // remembers in memory must end too, not just its row.
  ASSERT_EQ(Client("GetUserData", Json::object(), firstTicket).Status, 200);  // now known in memory too
  std::string ticket = firstTicket;
  // Of 31 sign-ins on one device, just the newest session and the one it replaced may remain, each
  // with two rows, hence the 4 below.
  for (int i = 0; i < 30; ++i) ticket = LoginDevice("session-device").second;
  // A ticket and an entity token, for the session and the one it replaced.
  EXPECT_EQ(rows(player), 4);
  EXPECT_EQ(Client("GetUserData", Json::object(), firstTicket).Status, 401);  // replaced
  const std::string previous = ticket;
  ticket = LoginDevice("session-device").second;
  EXPECT_EQ(Client("GetUserData", Json::object(), previous).Status, 200);  // a minute's grace
  EXPECT_EQ(Client("GetUserData", Json::object(), ticket).Status, 200);
  // One second past the grace period: the replaced ticket must fail now while its successor, from
  // the same device, goes on working.
  clockOffsetMs->store(Server::kReplacedSessionGraceMs + 1000);
  EXPECT_EQ(Client("GetUserData", Json::object(), previous).Status, 401);
  EXPECT_EQ(Client("GetUserData", Json::object(), ticket).Status, 200);
  // Other devices of the same player (linked ones) each keep a session, up to a cap.
  for (int i = 0; i < 12; ++i) {
    const std::string device = "linked-" + std::to_string(i);
    ASSERT_EQ(Client("LinkAndroidDeviceID", Json{{"AndroidDeviceId", device}}, ticket).Status, 200);
    // Continues with the newest ticket, since the cap may push out the sessions of earlier devices
    // while the loop runs, and the next link request needs a live one.
    ticket = LoginDevice(device).second;
  }
  // Thirteen devices have signed in, the first one and 12 linked ones, but 8 sessions are kept
  // with two rows each: 16 rows.
  EXPECT_EQ(rows(player), 2 * 8);
  // Expired rows are swept, not only refused.
  clockOffsetMs->store((server.Settings().SessionLifetimeSeconds + 240) * 1000);
  // A sign-in by another player has to trigger the sweep, as the first player sends nothing more.
  // The extra 240 seconds cover the offset already in force when the linked devices signed in;
  // their sessions expire that much later than the test's start plus one lifetime.
  LoginDevice("someone-else");
  EXPECT_EQ(rows(player), 0);
}

TEST_F(ServerHardeningTest, PlayerDataIsCappedPerValueAndPerPlayer) {
  auto [player, ticket] = LoginDevice("data-device");
  Reply big = Client("UpdateUserData", Json{{"Data", {{"Big", std::string(600 * 1024, 'x')}}}}, ticket);
  EXPECT_EQ(big.Status, 400);
  EXPECT_EQ(big.Body.value("error", ""), "ValueTooLarge");
  // The message must name the offending key, so a caller that sends several can tell which one was
  // too large.
  EXPECT_NE(big.Body.value("errorMessage", "").find("Big"), std::string::npos);
  // Fills the player up to exactly 100 keys, K0 to K99, in batches of ten because a single update
  // may not carry more; batch 3 with k 4 writes K34.
  for (int batch = 0; batch < 10; ++batch) {
    Json data = Json::object();
    for (int k = 0; k < 10; ++k) data["K" + std::to_string(batch * 10 + k)] = "v";
    ASSERT_EQ(Client("UpdateUserData", Json{{"Data", data}}, ticket).Status, 200) << batch;
  }
  // K0 exists and would be a plain change, but OneTooMany would be key 101. The update has to fail
  // as a whole, so the change to K0 must not be kept either.
  Reply over = Client("UpdateUserData", Json{{"Data", {{"K0", "changed"}, {"OneTooMany", "v"}}}}, ticket);
  EXPECT_EQ(over.Status, 400);
  EXPECT_EQ(over.Body.value("error", ""), "TooManyKeys");
  Json stored = Client("GetUserData", Json::object(), ticket).Body["data"]["Data"];
  EXPECT_EQ(stored.size(), 100u);
  EXPECT_FALSE(stored.contains("Big"));
  EXPECT_EQ(stored["K0"]["Value"], "v");  // the refused update left nothing behind
  // Changing existing keys is still fine.
  EXPECT_EQ(Client("UpdateUserData", Json{{"Data", {{"K0", "changed"}}}}, ticket).Status, 200);
}

TEST(ServerListenTest, AnyLoopbackAddressServesAndOthersAreRefusedByName) {
  for (const char* address : {"127.0.0.2", "::1", "[::1]", "localhost"}) {
    Server::ServerSettings settings;
    settings.ListenAddress = address;
    Server::LocalServer server;
    ASSERT_TRUE(server.Start(settings)) << address;
    Engine::Net::HttpRequest request;
    request.Url = server.BaseUrl() + "/api/GetServerTime";
    // The escaped form of {}, as the function host takes percent-escaped bodies.
    request.Body = "%7b%7d";
    request.TimeoutSeconds = 5;
    EXPECT_EQ(Engine::Net::HttpClient::SendBlocking(request).Status, 200) << address << " " << server.BaseUrl();
  }
  for (const char* address : {"0.0.0.0", "10.0.0.1", "::", "example.com", "128.0.0.1"}) {
    TestSupport::LogCapture log;
    Server::ServerSettings settings;
    settings.ListenAddress = address;
    Server::LocalServer server;
    EXPECT_FALSE(server.Start(settings)) << address;
    EXPECT_TRUE(log.Contains("loopback only")) << address;
  }
  // The command line's form.
  struct Case {
    const char* Text;
    bool Ok;
    const char* Address;
    const char* ErrorFragment;
  };
  // An IPv6 address needs brackets because its own colons make "::1:8420" ambiguous: 8420 could be
  // the port or the last group. Port 0 is accepted, 99999 is above the 16-bit maximum of 65535,
  // and localhost comes back as a numeric address.
  const std::vector<Case> cases = {
      {"127.0.0.2:8420", true, "127.0.0.2", ""},
      {"[::1]:0", true, "::1", ""},
      {"localhost:1", true, "127.0.0.1", ""},
      {"::1:8420", false, "", "brackets"},
      {"10.1.2.3:8420", false, "", "loopback only"},
      {"127.0.0.1:99999", false, "", "port"},
      {"127.0.0.1", false, "", "HOST:PORT"},
  };
  for (const auto& c : cases) {
    std::string address, error;
    int port = -1;
    EXPECT_EQ(Server::ParseListenOption(c.Text, address, port, error), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(address, c.Address) << c.Text;
    }
    else EXPECT_NE(error.find(c.ErrorFragment), std::string::npos) << c.Text << ": " << error;
  }
}

}  // namespace
}  // namespace ServerTests
