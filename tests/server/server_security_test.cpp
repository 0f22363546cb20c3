// Who may reach what: tickets, other players' data, verbatim keys, refusals
// that leave nothing behind.
#include "tests/server/server_fixture.h"

#include "server/core/player_store.h"

namespace ServerTests {
namespace {

// Writes a key for the caller, then refuses or throws when asked to: the write must not survive.
class WriterModule final : public Server::ServerModule {
 public:
  std::string_view Name() const override { return "writer"; }
  void Register(Server::ModuleRegistry& registry) override {
    registry.AddFunction("WriteThenRespond", [](Server::RequestContext& ctx, const Json& args) {
      // Writes before looking at Mode, so the refusing and the throwing path both leave a pending
      // write that must be rolled back.
      Server::PlayerStore::Update(ctx.Db, ctx.PlayerId, Server::PlayerStore::DataKind::ReadOnly,
                                  {{"Written", std::string("yes")}}, ctx.NowMs);
      const std::string mode = args.value("Mode", "");
      if (mode == "refuse") return Server::FunctionResult::Error("Refused on purpose", true);
      if (mode == "throw") throw std::runtime_error("boom");
      // Returns the player the server worked out for the call, which lets a test see whose data
      // the function acted for.
      return Server::FunctionResult::Ok(Json{{"Player", ctx.PlayerId}});
    });
  }
};

class ServerSecurityTest : public ServerFixture {
 protected:
  void SetUp() override {
    std::vector<std::unique_ptr<Server::ServerModule>> extra;
    extra.push_back(std::make_unique<WriterModule>());
    StartServer(std::move(extra));
  }
  TestSupport::LogCapture log;
};

TEST_F(ServerSecurityTest, PlayerRequestsWithoutAValidTicketAreRefused) {
  auto [player, ticket] = LoginDevice("device-a");
  ASSERT_FALSE(ticket.empty());
  struct Case {
    const char* What;
    std::string Ticket;
  };
  // The made-up ticket starts with the real player id, so knowing an id must not be enough. The
  // last case swaps the final character for one that is sure to differ: "b" if it was "a",
  // otherwise "a".
  const std::vector<Case> cases = {
      {"no ticket", ""},
      {"made-up ticket", player + "-" + std::string(64, 'a')},
      {"ticket with a changed character", ticket.substr(0, ticket.size() - 1) + (ticket.back() == 'a' ? "b" : "a")},
  };
  for (const auto& c : cases) {
    Reply data = Client("GetUserData", Json::object(), c.Ticket);
    EXPECT_EQ(data.Status, 401) << c.What;
    EXPECT_EQ(data.Body.value("errorCode", 0), 1002) << c.What;
    Reply fn = Function("WriteThenRespond", Json{{"SessionTicket", c.Ticket}});
    EXPECT_EQ(fn.Status, 401) << c.What;
    // The default of true makes a missing Success member fail the check, so the refusal has to be
    // stated explicitly.
    EXPECT_FALSE(fn.Body.value("Success", true)) << c.What;
  }
  EXPECT_EQ(Client("GetUserData", Json::object(), ticket).Status, 200);
}

TEST_F(ServerSecurityTest, AnExpiredTicketIsRefused) {
  auto [player, ticket] = LoginDevice("device-a");
  // Shows that the ticket worked before the clock moves, so the 401 below comes from its age.
  ASSERT_EQ(Client("GetUserData", Json::object(), ticket).Status, 200);
  *clockOffsetMs = (server.Settings().SessionLifetimeSeconds + 1) * 1000;
  EXPECT_EQ(Client("GetUserData", Json::object(), ticket).Status, 401);
  EXPECT_EQ(Function("WriteThenRespond", Json{{"SessionTicket", ticket}}).Status, 401);
  // A fresh login works again.
  auto [again, fresh] = LoginDevice("device-a");
  // Signing in again renews the session but must find the same player, not create a second one.
  EXPECT_EQ(again, player);
  EXPECT_EQ(Client("GetUserData", Json::object(), fresh).Status, 200);
}

TEST_F(ServerSecurityTest, ATicketReachesOnlyItsOwnPlayersData) {
  auto [alice, aliceTicket] = LoginDevice("device-alice");
  auto [bob, bobTicket] = LoginDevice("device-bob");
  ASSERT_NE(alice, bob);
  ASSERT_EQ(Client("UpdateUserData", Json{{"Data", {{"Global_Data", "alice's"}}}}, aliceTicket).Status, 200);
  // Bob's ticket does not see Alice's key, and a player id in the body changes nothing.
  Reply bobs = Client("GetUserData", Json{{"PlayFabId", alice}, {"PlayerId", alice}}, bobTicket);
  ASSERT_EQ(bobs.Status, 200);
  // Bob has written nothing, so an empty result proves that the id in the body was ignored; any
  // key here would be Alice's.
  EXPECT_TRUE(bobs.Body["data"]["Data"].empty());
  Reply fn = Function("WriteThenRespond", Json{{"SessionTicket", bobTicket}, {"PlayerId", alice}});
  ASSERT_EQ(fn.Status, 200);
  EXPECT_EQ(fn.Body["Payload"]["Player"], bob);
  Reply alices = Client("GetUserData", Json::object(), aliceTicket);
  EXPECT_EQ(alices.Body["data"]["Data"]["Global_Data"]["Value"], "alice's");
}

TEST_F(ServerSecurityTest, KeysAndValuesWithQuotesAndSqlAreStoredVerbatim) {
  // The device id goes through the same check as the keys: the quotes and the SQL in it must be
  // treated as plain text at sign-in.
  auto [player, ticket] = LoginDevice("dev'ice\"; DROP TABLE players; --");
  ASSERT_FALSE(ticket.empty());
  const std::map<std::string, std::string> data = {
      {"it's", "o'clock"},
      {"\"quoted\"", "\"value\""},
      {"'; DELETE FROM player_data; --", "x' OR '1'='1"},
      {"percent % and _ underscore", "100% _"},
      {"ünïcödé ✓", "välue ✓"},
      {"back\\slash", "new\nline"},
  };
  Json body{{"Data", Json::object()}};
  for (const auto& [k, v] : data) body["Data"][k] = v;
  ASSERT_EQ(Client("UpdateUserData", body, ticket).Status, 200);
  Reply all = Client("GetUserData", Json::object(), ticket);
  ASSERT_EQ(all.Status, 200);
  // Comparing the number of keys first catches keys that were merged, dropped or added; the loop
  // after it compares each value.
  ASSERT_EQ(all.Body["data"]["Data"].size(), data.size());
  for (const auto& [k, v] : data) EXPECT_EQ(all.Body["data"]["Data"][k]["Value"], v) << k;
  // Asking for one key by name finds exactly it (no pattern matching).
  Reply one = Client("GetUserData", Json{{"Keys", {"percent % and _ underscore"}}}, ticket);
  EXPECT_EQ(one.Body["data"]["Data"].size(), 1u);
  // The same device logs in to the same account.
  EXPECT_EQ(LoginDevice("dev'ice\"; DROP TABLE players; --").first, player);
}

TEST_F(ServerSecurityTest, AnUpdateOfMoreThanTenKeysIsRefusedWhole) {
  auto [player, ticket] = LoginDevice("device-a");
  Json ten{{"Data", Json::object()}};
  for (int i = 0; i < 10; ++i) ten["Data"]["k" + std::to_string(i)] = "v";
  // Ten is the largest update allowed, so this one must pass and gives the refused update
  // something it could damage.
  EXPECT_EQ(Client("UpdateUserData", ten, ticket).Status, 200);
  Json eleven{{"Data", Json::object()}};
  for (int i = 0; i < 11; ++i) eleven["Data"]["new" + std::to_string(i)] = "v";
  Reply refused = Client("UpdateUserData", eleven, ticket);
  EXPECT_EQ(refused.Status, 400);
  EXPECT_EQ(refused.Body.value("errorCode", 0), 1005);
  Reply after = Client("GetUserData", Json::object(), ticket);
  EXPECT_EQ(after.Body["data"]["Data"].size(), 10u);
  // The first ten of the eleven must not be stored either: the size stays at 10 and even new0 is
  // absent.
  EXPECT_FALSE(after.Body["data"]["Data"].contains("new0"));
}

TEST_F(ServerSecurityTest, ARefusedOrFailingFunctionLeavesNoWrite) {
  auto [player, ticket] = LoginDevice("device-a");
  Reply refused = Function("WriteThenRespond", Json{{"SessionTicket", ticket}, {"Mode", "refuse"}});
  // A refusal is an ordinary answer with status 200 and Success false, while an exception becomes
  // a 500. The write is undone in both.
  EXPECT_EQ(refused.Status, 200);
  EXPECT_FALSE(refused.Body["Success"]);
  // Carries the `true` that WriterModule passes as the second argument of its error.
  EXPECT_TRUE(refused.Body["ShouldClientReload"]);
  EXPECT_EQ(refused.Body["ErrorString"], "Refused on purpose");
  Reply thrown = Function("WriteThenRespond", Json{{"SessionTicket", ticket}, {"Mode", "throw"}});
  EXPECT_EQ(thrown.Status, 500);
  EXPECT_FALSE(thrown.Body["Success"]);
  // Checked after both calls, so a write left by either the refusal or the exception would show.
  EXPECT_TRUE(Client("GetUserReadOnlyData", Json::object(), ticket).Body["data"]["Data"].empty());
  // Through the server-script request the refusal is answered but rolled back too.
  Reply script = Client("ExecuteCloudScript",
                        Json{{"FunctionName", "WriteThenRespond"}, {"FunctionParameter", {{"Mode", "refuse"}}}}, ticket);
  ASSERT_EQ(script.Status, 200);
  // On this route the function's own result sits inside the client envelope, so the outer status
  // is 200 and the refusal is found one level further in.
  EXPECT_FALSE(script.Body["data"]["FunctionResult"]["Success"]);
  EXPECT_TRUE(Client("GetUserReadOnlyData", Json::object(), ticket).Body["data"]["Data"].empty());
  // And a success keeps its write.
  EXPECT_TRUE(Function("WriteThenRespond", Json{{"SessionTicket", ticket}}).Body["Success"]);
  EXPECT_EQ(Client("GetUserReadOnlyData", Json::object(), ticket).Body["data"]["Data"]["Written"]["Value"], "yes");
}

TEST_F(ServerSecurityTest, BadRequestsGetAClearErrorEnvelope) {
  auto [player, ticket] = LoginDevice("device-a");
  struct Case {
    const char* What;
    std::string Path;
    std::string Body;
    int Status;
  };
  // The bodies fail at different stages: the first unescapes to text that is not JSON, in the
  // second "%zz" is not a hex escape, and the third is valid JSON but not an object. The last is
  // one byte over the limit.
  const std::vector<Case> cases = {
      {"not JSON", "/api/GetServerTime", "%7bnot json", 400},
      {"a bad escape", "/api/GetServerTime", "%7b%zz%7d", 400},
      {"a JSON list", "/api/GetServerTime", "[1,2]", 400},
      {"an unknown function", "/api/NoSuchFunction", "%7b%7d", 404},
      {"too large", "/api/GetServerTime", std::string(server.Settings().MaxBodyBytes + 1, 'a'), 413},
  };
  for (const auto& c : cases) {
    Reply raw = Post(c.Path, c.Body);
    EXPECT_EQ(raw.Status, c.Status) << c.What;
    if (c.Status == 413) continue;  // refused before the body is read
    ASSERT_TRUE(raw.Body.is_string()) << c.What;
    // The envelope arrives as JSON text inside a JSON string, so it needs a second parse after the
    // one that produced raw.Body.
    Json envelope = Json::parse(raw.Body.get<std::string>());
    EXPECT_FALSE(envelope["Success"]) << c.What;
    EXPECT_FALSE(envelope["ErrorString"].get<std::string>().empty()) << c.What;
  }
  // Client requests: a malformed body and a missing member.
  EXPECT_EQ(Post("/Client/UpdateUserData", "{oops", ticket).Status, 400);
  Reply missing = Client("LoginWithAndroidDeviceID", Json{{"CreateAccount", true}});
  EXPECT_EQ(missing.Status, 400);
  EXPECT_EQ(missing.Body.value("errorCode", 0), 1000);
  // The value is a number where a string is required; it must be refused and not converted.
  Reply wrongType = Client("UpdateUserData", Json{{"Data", {{"k", 5}}}}, ticket);
  EXPECT_EQ(wrongType.Status, 400);
  // The server is still answering.
  EXPECT_TRUE(Function("GetServerTime", Json::object()).Body["Success"]);
}

}  // namespace
}  // namespace ServerTests
