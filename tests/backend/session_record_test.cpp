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

}  // namespace
}  // namespace BackendTests
