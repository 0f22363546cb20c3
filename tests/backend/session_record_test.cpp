// The one session record: every transport sends the ticket and entity of the
// newest login, never a copy kept from an earlier one.
#include "tests/backend/call_layer_fixture.h"

#include "backend/login/backend_login.h"
#include "engine/core/scene.h"

namespace BackendTests {
namespace {

struct SeenBy {
  Json Args;
  std::string Player;
  VH_FIELDS(SeenBy, Args, Player)
};

class SessionRecordTest : public CallLayerTest {
 protected:
  // The player each transport's request was taken for, and the function host's ticket.
  struct Seen {
    std::string Script, Entity, FunctionHostTicket;
  };
  Seen CallEveryTransport() {
    Seen seen;
    int done = 0;
    layer->Execute<SeenBy>(Echo("script"), [&](const SeenBy& r) { seen.Script = r.Player, ++done; });
    layer->ExecuteEntity<SeenBy>(Echo("entity"), [&](const SeenBy& r) { seen.Entity = r.Player, ++done; });
    layer->ExecuteAzureFunction<SeenBy>(Echo("host"), [&](const SeenBy& r) {
      seen.FunctionHostTicket = r.Args.value("SessionTicket", "");
      ++done;
    });
    EXPECT_TRUE(RunUntil([&] { return done == 3; }));
    return seen;
  }
};

TEST_F(SessionRecordTest, AReLoginsNewTicketIsWhatEveryLaterCallSends) {
  UseFunctionHost(server.FunctionUrl());
  hooks->World.HasActiveWorldData = true;
  hooks->World.Id = "main";

  const std::string first = LoginCustom("session-first");
  ASSERT_FALSE(first.empty());
  const std::string firstTicket = Backend::BackendClient::CurrentSession().SessionTicket;
  Seen before = CallEveryTransport();
  EXPECT_EQ(before.Script, first);
  EXPECT_EQ(before.Entity, first);
  EXPECT_EQ(before.FunctionHostTicket, firstTicket);

  // A second sign-in (another account, so the server tells the tickets apart).
  const std::string second = LoginCustom("session-second");
  ASSERT_FALSE(second.empty());
  ASSERT_NE(second, first);
  const Backend::Session& now = Backend::BackendClient::CurrentSession();
  EXPECT_EQ(now.PlayerId, second);
  EXPECT_EQ(now.Entity.Id, second);
  EXPECT_NE(now.SessionTicket, firstTicket);
  Seen after = CallEveryTransport();
  EXPECT_EQ(after.Script, second);
  EXPECT_EQ(after.Entity, second);
  EXPECT_EQ(after.FunctionHostTicket, now.SessionTicket);
}

TEST_F(SessionRecordTest, TheLoginServiceAndTheClientShareTheRecord) {
  auto* login = Engine::Scene::Find("Main")->AddComponent<Backend::BackendLogin>();
  login->Initialize();
  ASSERT_TRUE(RunUntil([&] { return login->SignedIn(); }));
  const Backend::Session& session = Backend::BackendClient::CurrentSession();
  EXPECT_FALSE(session.PlayerId.empty());
  EXPECT_TRUE(session.PlayerInfo.is_object());
  // A later login through the client moves the whole record; nothing keeps the old ticket.
  const std::string other = LoginCustom("session-other");
  EXPECT_EQ(session.PlayerId, other);
  EXPECT_EQ(session.Entity.Id, other);
  Backend::BackendClient::ClearSession();
  EXPECT_FALSE(session.SignedIn());
  EXPECT_TRUE(session.PlayerId.empty());
}

// The login contract is one record on both sides: what the game asks for is
// what the server answers, member for member.
TEST_F(SessionRecordTest, TheServerAnswersTheCombinedInformationTheGameAsksFor) {
  Backend::InfoRequestParameters info = Backend::BackendLogin::GenerateInfoRequest();
  std::optional<Backend::LoginResult> result;
  Backend::BackendClient::LoginWithCustomID(
      "session-contract", true, info, [&](const Backend::LoginResult& r) { result = r; },
      [](const Backend::BackendError& e) { ADD_FAILURE() << e.GenerateErrorReport(); });
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  const Json& payload = result->InfoResultPayload;
  EXPECT_TRUE(payload.contains("AccountInfo"));
  EXPECT_TRUE(payload.contains("TitleData"));
  EXPECT_TRUE(payload.contains("UserData"));
  EXPECT_TRUE(payload.contains("UserReadOnlyData"));
  ASSERT_TRUE(payload.contains("PlayerProfile"));
  EXPECT_TRUE(payload["PlayerProfile"].contains("Tags"));
  EXPECT_TRUE(payload["PlayerProfile"].contains("Locations"));
  EXPECT_TRUE(payload["PlayerProfile"].contains("DisplayName"));

  // Asked for nothing, the server answers nothing beyond the session.
  result.reset();
  Backend::BackendClient::LoginWithCustomID(
      "session-contract", false, {}, [&](const Backend::LoginResult& r) { result = r; },
      [](const Backend::BackendError& e) { ADD_FAILURE() << e.GenerateErrorReport(); });
  ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(result->NewlyCreated);
  EXPECT_TRUE(result->InfoResultPayload.empty());
}

}  // namespace
}  // namespace BackendTests
