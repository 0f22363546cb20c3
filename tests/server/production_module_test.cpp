// The welcome-back price and offerwall claims on the server.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "server/production/production_module.h"
#include "tests/server/server_fixture.h"

namespace {

using ServerTests::Json;

// Each test runs against a real server started on a private copy of the shipped configuration,
// with the idle earnings price pinned to small round numbers. A test sets a balance by SQL, moves
// the server's clock with Away, claims through Call, and reads the balance back through the
// inventory function. The player and ticket fields are shared by these helpers and replaced at
// each login, so a claim made after Away runs in the session that followed the absence.
class ProductionModuleTest : public ServerTests::ServerFixture {
 protected:
  void SetUp() override {
    const auto source = std::filesystem::path(VIDHOUSE_TEST_SOURCE_DIR) / "content";
    std::filesystem::copy(source / "config", dir.Path() / "config", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir.Path() / "catalog");
    std::filesystem::copy(source / "catalog" / "currencies.json", dir.Path() / "catalog" / "currencies.json");
    // Each test gets its own folder path, so the server reads these settings fresh.
    EditGameSettings([](Json& s) {
      // The balance checks read this currency under its code, SC. At 3 per interval the longest
      // absence used here, ten hours, comes to 360, so the cap of 600 does not cut any expected
      // price.
      s["IdleEarningsCurrency"] = "secondary";
      s["IdleEarningsCashPerInterval"] = 3;
      s["IdleEarningsMaxCash"] = 600;
    });
    auto settings = Settings();
    settings.ConfigFolder = (dir.Path() / "config").string();
    ASSERT_TRUE(server.Start(settings, {}));
    std::tie(player, ticket) = LoginDevice("device-production");
  }

  void EditGameSettings(const std::function<void(Json&)>& edit) {
    const auto path = dir.Path() / "config" / "tables" / "GameSettings.json";
    // The temporary input stream is closed at the end of this statement, before the same path is
    // opened for writing and truncated below.
    Json settings = Json::parse(std::ifstream(path));
    edit(settings);
    std::ofstream(path) << settings.dump(1);
  }

  // Takes the arguments by value, so racing callers each fill in their own copy. It overwrites the
  // world ids, which is why the tests of an unknown world go to Function directly.
  ServerTests::Reply Call(const std::string& function, Json args) {
    args["SessionTicket"] = ticket;
    args["WorldId"] = "main";
    args["NonConfigWorldId"] = "main";
    return Function(function, args);
  }

  Json Currencies() {
    auto reply = Call("FetchInventory", Json::object());
    return reply.Body["Payload"]["Currencies"];
  }
  int64_t Balance(const std::string& code) { return Currencies().value(code, int64_t{0}); }

  // Replaces the amount instead of adding to it, so a test starts from a known number whatever the
  // starting balance was.
  void SetBalance(const std::string& code, int64_t amount) {
    Balance(code);  // starting balances first
    ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto q = db.Prepare(
          "INSERT INTO inventory_currencies (player_id, currency, amount) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (player_id, currency) DO UPDATE SET amount = excluded.amount");
      return q.Bind(1, player).Bind(2, code).Bind(3, amount).Run();
    }));
  }

  // The player leaves for `seconds` of the server's clock and comes back (a login).
  void Away(int64_t seconds) {
    // The offset is in milliseconds. It must move before the login, since that login is what ends
    // the absence.
    clockOffsetMs->fetch_add(seconds * 1000);
    std::tie(player, ticket) = LoginDevice("device-production");
  }

  static double Now() {
    using namespace std::chrono;
    // Seconds with a fraction, from the real system clock. The offset added by Away is not in it,
    // so an AwayStart built from this value does not follow the server's shifted time.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 1000.0;
  }

  std::string player;
  std::string ticket;
};

TEST_F(ProductionModuleTest, TheWelcomeBackPriceIsThatOfTheAbsenceTheServerSaw) {
  SetBalance("SC", 1000);
  Away(10 * 3600);
  // The device claims the smallest price for a ten-hour absence.
  auto paid = Call("IdleEarnings", Json{{"Amount", 3}, {"AwayStart", Now() - 36000}});
  ASSERT_TRUE(paid.Body["Success"]) << paid.Body.dump();
  // 36000 seconds hold 120 intervals of 300, and 120 x 3 is 360. The 3 sent by the device has no
  // effect.
  EXPECT_EQ(paid.Body["Payload"]["Amount"], 360) << "ten hours at 3 per 5 minutes";
  EXPECT_EQ(Balance("SC"), 640);

  // The same absence claimed again, one after another and racing: the stored reply, nothing taken.
  auto again = Call("IdleEarnings", Json{{"Amount", 360}, {"AwayStart", 1}});
  EXPECT_TRUE(again.Body["Success"]) << again.Body.dump();
  EXPECT_EQ(again.Body["Payload"]["Amount"], 360);
  // Amount and AwayStart differ from the first claim on purpose: a repeat is recognised by the
  // absence itself, not by equal arguments.
  const auto raced =
      ServerTests::InParallel(20, [&] { return Call("IdleEarnings", Json{{"Amount", 36}, {"AwayStart", 2}}); });
  for (const auto& reply : raced) EXPECT_TRUE(reply.Body.is_object() && reply.Body["Success"]) << reply.Body.dump();
  EXPECT_EQ(Balance("SC"), 640);

  // A later absence is paid for on its own, at its own length.
  Away(1800);
  // This time the device overstates: 1800 seconds are 6 intervals, so 18 is taken instead of 600,
  // and 640 - 18 leaves 622.
  auto next = Call("IdleEarnings", Json{{"Amount", 600}, {"AwayStart", Now() - 1800}});
  ASSERT_TRUE(next.Body["Success"]) << next.Body.dump();
  EXPECT_EQ(next.Body["Payload"]["Amount"], 18);
  EXPECT_EQ(Balance("SC"), 622);
}

TEST_F(ProductionModuleTest, TwentyRacingFirstClaimsOfAnAbsencePayOnce) {
  SetBalance("SC", 1000);
  Away(3600);
  // No claim has been paid for this absence yet, so all twenty compete to be the first. Whichever
  // wins, each reply must state 12 x 3 = 36, and the balance drops once, from 1000 to 964.
  const auto replies =
      ServerTests::InParallel(20, [&] { return Call("IdleEarnings", Json{{"Amount", 36}, {"AwayStart", Now() - 3600}}); });
  for (const auto& reply : replies) {
    ASSERT_TRUE(reply.Body.is_object() && reply.Body["Success"]) << reply.Body.dump();
    EXPECT_EQ(reply.Body["Payload"]["Amount"], 36);
  }
  EXPECT_EQ(Balance("SC"), 964);
}

TEST_F(ProductionModuleTest, IdleEarningsRefusalsTakeNothing) {
  SetBalance("SC", 50);
  // A player who kept saving was never away.
  for (int i = 0; i < 3; ++i) {
    // Three steps of four minutes add up to 720 seconds, enough for two intervals, but each gap
    // between saves stays below one interval of five minutes.
    clockOffsetMs->fetch_add(240'000);
    ASSERT_EQ(Client("UpdateUserData", Json{{"Data", {{"Global_Data", "{}"}}}}, ticket).Status, 200);
  }
  auto present = Call("IdleEarnings", Json{{"Amount", 6}, {"AwayStart", Now() - 720}});
  EXPECT_FALSE(present.Body["Success"]) << present.Body.dump();
  EXPECT_TRUE(present.Body["ShouldClientReload"]) << "the reload undoes the device's own withdrawal";

  Away(6 * 3600);  // 216, more than the balance
  auto poor = Call("IdleEarnings", Json{{"Amount", 3}});
  EXPECT_FALSE(poor.Body["Success"]) << poor.Body.dump();
  // Sent without Call, which would put "main" in place of the unknown world.
  auto unknown = Function("IdleEarnings", Json{{"SessionTicket", ticket}, {"Amount", 3}, {"WorldId", "nowhere"}});
  EXPECT_FALSE(unknown.Body["Success"]) << unknown.Body.dump();
  EXPECT_EQ(Balance("SC"), 50);
}

TEST_F(ProductionModuleTest, AReadOnlyFirstAttemptLogsNoRefusalButARealRefusalIsAWarning) {
  SetBalance("SC", 100);
  Away(3600);
  // Adds one for each warning line that holds the text; the comparison yields 0 or 1.
  auto refusals = [](const TestSupport::LogCapture& log) {
    size_t n = 0;
    for (const auto& line : log.Warnings()) n += line.find("request refused") != std::string::npos;
    return n;
  };
  // Opened after the balance and the login are set up, so the counts below concern the claims. The
  // count is a running one: 0 after the paid claim, then 1 after the refused one.
  TestSupport::LogCapture log;
  // The server's first claim runs on a read-only connection, fails to write there, and runs again on the writer.
  auto paid = Call("IdleEarnings", Json{{"Amount", 36}});
  ASSERT_TRUE(paid.Body["Success"]) << paid.Body.dump();
  EXPECT_EQ(refusals(log), 0u) << "the dropped attempt is not the request's outcome";
  auto refused = Function("IdleEarnings", Json{{"SessionTicket", ticket}, {"Amount", 36}, {"WorldId", "nowhere"}});
  EXPECT_FALSE(refused.Body["Success"]);
  EXPECT_EQ(refusals(log), 1u) << "a refusal the player meets is a warning";
}

TEST_F(ProductionModuleTest, AClientHeldSpendCurrencyIsRefused) {
  server.Stop();
  // The edit comes before the rename because EditGameSettings writes to the original folder path.
  EditGameSettings([](Json& s) { s["IdleEarningsCurrency"] = "main_Soft"; });
  // A fresh folder path: the server caches settings per folder.
  const auto moved = dir.Path() / "config2";
  std::filesystem::rename(dir.Path() / "config", moved);
  auto settings = Settings();
  settings.ConfigFolder = moved.string();
  ASSERT_TRUE(server.Start(settings, {}));
  std::tie(player, ticket) = LoginDevice("device-soft");
  auto reply = Call("IdleEarnings", Json{{"Amount", 6}, {"AwayStart", Now() - 600}});
  EXPECT_FALSE(reply.Body["Success"]);
  // A reply without an ErrorString yields an empty text here, so the check fails instead of
  // throwing.
  EXPECT_NE(reply.Body.value("ErrorString", "").find("not in a currency the server holds"), std::string::npos);
}

TEST_F(ProductionModuleTest, OfferwallGrantsOnlyWhatWasCreditedAndNeverTwice) {
  const int64_t startHard = Balance("HA");
  // The credited number is a running total, not an addition. After 30, the later report of 12
  // leaves nothing to claim, where an added 12 would have let the last claim through.
  ASSERT_TRUE(server.RunInTransaction(
      [&](Engine::Sql::Database& db) { return Server::ProductionModule::CreditOfferwall(db, player, 30); }));

  // Tried while 30 credits are waiting, so the refusal comes from the number asked for and not
  // from an empty account.
  for (int bad : {0, -4}) {
    auto reply = Call("OfferwallClaim", Json{{"NewCredits", bad}});
    EXPECT_FALSE(reply.Body["Success"]) << bad;
  }
  auto first = Call("OfferwallClaim", Json{{"NewCredits", 20}});
  ASSERT_TRUE(first.Body["Success"]) << first.Body.dump();
  EXPECT_EQ(first.Body["Payload"]["Granted"], 20);
  auto over = Call("OfferwallClaim", Json{{"NewCredits", 50}});
  ASSERT_TRUE(over.Body["Success"]);
  EXPECT_EQ(over.Body["Payload"]["Granted"], 10) << "never more than credited minus claimed";
  EXPECT_EQ(over.Body["Payload"]["TotalClaimed"], 30);
  auto replay = Call("OfferwallClaim", Json{{"NewCredits", 10}});
  EXPECT_FALSE(replay.Body["Success"]) << "a replayed claim finds nothing left";
  // Measured from the starting balance, which need not be zero: 20 from the first claim and 10
  // from the second, nothing from the replay.
  EXPECT_EQ(Balance("HA"), startHard + 30);

  ASSERT_TRUE(server.RunInTransaction(
      [&](Engine::Sql::Database& db) { return Server::ProductionModule::CreditOfferwall(db, player, 12); }));
  EXPECT_FALSE(Call("OfferwallClaim", Json{{"NewCredits", 1}}).Body["Success"]) << "a lower report lowers nothing";
}

}  // namespace
