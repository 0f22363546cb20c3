// The welcome-back price and offerwall claims on the server.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "server/production/production_module.h"
#include "tests/server/server_fixture.h"

namespace {

using ServerTests::Json;

class ProductionModuleTest : public ServerTests::ServerFixture {
 protected:
  void SetUp() override {
    const auto source = std::filesystem::path(VIDHOUSE_TEST_SOURCE_DIR) / "content";
    std::filesystem::copy(source / "config", dir.Path() / "config", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir.Path() / "catalog");
    std::filesystem::copy(source / "catalog" / "currencies.json", dir.Path() / "catalog" / "currencies.json");
    // Each test gets its own folder path, so the server reads these settings fresh.
    EditGameSettings([](Json& s) {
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
    Json settings = Json::parse(std::ifstream(path));
    edit(settings);
    std::ofstream(path) << settings.dump(1);
  }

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

  void SetBalance(const std::string& code, int64_t amount) {
    Balance(code);  // starting balances first
    ASSERT_TRUE(server.RunInTransaction([&](Engine::Sql::Database& db) {
      auto q = db.Prepare(
          "INSERT INTO inventory_currencies (player_id, currency, amount) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (player_id, currency) DO UPDATE SET amount = excluded.amount");
      return q.Bind(1, player).Bind(2, code).Bind(3, amount).Run();
    }));
  }

  static double Now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 1000.0;
  }

  std::string player;
  std::string ticket;
};

TEST_F(ProductionModuleTest, IdleEarningsDebitsTheSecondaryCurrencyOncePerAwayPeriod) {
  SetBalance("SC", 100);
  const double away = Now() - 3600;
  auto ok = Call("IdleEarnings", Json{{"Amount", 36}, {"AwayStart", away}});
  ASSERT_TRUE(ok.Body["Success"]) << ok.Body.dump();
  EXPECT_EQ(Balance("SC"), 64);

  auto again = Call("IdleEarnings", Json{{"Amount", 36}, {"AwayStart", away}});
  EXPECT_FALSE(again.Body["Success"]);
  EXPECT_TRUE(again.Body["ShouldClientReload"]) << "the reload undoes the device's own withdrawal";
  EXPECT_EQ(Balance("SC"), 64) << "one bonus per away period";

  auto next = Call("IdleEarnings", Json{{"Amount", 3}, {"AwayStart", away + 1800}});
  EXPECT_TRUE(next.Body["Success"]) << "a later period pays again";
  EXPECT_EQ(Balance("SC"), 61);
}

TEST_F(ProductionModuleTest, IdleEarningsRefusalsTakeNothing) {
  SetBalance("SC", 50);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* Name;
    Json Args;
  };
  const Case cases[] = {
      {"below the interval price", Json{{"Amount", 2}, {"AwayStart", Now() - 600}}},
      {"above the cap", Json{{"Amount", 601}, {"AwayStart", Now() - 600}}},
      {"above the balance", Json{{"Amount", 51}, {"AwayStart", Now() - 600}}},
      {"not a whole amount", Json{{"Amount", 3.5}, {"AwayStart", Now() - 600}}},
      {"negative", Json{{"Amount", -5}, {"AwayStart", Now() - 600}}},
      {"away stamp in the future", Json{{"Amount", 6}, {"AwayStart", Now() + 3600}}},
      {"away stamp not a time", Json{{"Amount", 6}, {"AwayStart", nan}}},
      {"no away stamp", Json{{"Amount", 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto reply = Call("IdleEarnings", c.Args);
    EXPECT_FALSE(reply.Body["Success"]) << reply.Body.dump();
    EXPECT_EQ(Balance("SC"), 50);
  }
}

TEST_F(ProductionModuleTest, AClientHeldSpendCurrencyIsRefused) {
  server.Stop();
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
  EXPECT_NE(reply.Body.value("ErrorString", "").find("not in a currency the server holds"), std::string::npos);
}

TEST_F(ProductionModuleTest, OfferwallGrantsOnlyWhatWasCreditedAndNeverTwice) {
  const int64_t startHard = Balance("HA");
  ASSERT_TRUE(server.RunInTransaction(
      [&](Engine::Sql::Database& db) { return Server::ProductionModule::CreditOfferwall(db, player, 30); }));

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
  EXPECT_EQ(Balance("HA"), startHard + 30);

  ASSERT_TRUE(server.RunInTransaction(
      [&](Engine::Sql::Database& db) { return Server::ProductionModule::CreditOfferwall(db, player, 12); }));
  EXPECT_FALSE(Call("OfferwallClaim", Json{{"NewCredits", 1}}).Body["Success"]) << "a lower report lowers nothing";
}

}  // namespace
