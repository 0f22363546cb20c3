/*
 * Tests the currency store: balances, the lifetime total, listeners, display texts, currency ids
 * and the analytics events that changes cause. The fixture builds the components with two world
 * rows and records analytics events in a list. Tests that need a loaded world call LoadMain, which
 * puts a save record in place and then has the economy read it. Save records, the cached world id
 * and the analytics sinks are shared beyond one test, so setup and teardown reset them.
 */
#include <gtest/gtest.h>

#include "backend/analytics/orr_analytics.h"
#include "backend/config/config.h"
#include "backend/save_game.h"
#include "core/economy.h"
#include "core/worlds.h"
#include "tests/support/test_support.h"

namespace {

using Scripts::Economy;

class EconomyTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto* services = Engine::SceneObject::Create("Services");
    config = services->AddComponent<Scripts::Configs::Config>();
    worlds = services->AddComponent<Scripts::Worlds>();
    economy = services->AddComponent<Economy>();
    Scripts::Configs::WorldConfig main;
    main.Id = "main";
    main.ConfigId = "main";
    main.SoftCurrencyDefinition = "main_Soft";
    main.SecondaryCurrency = "SC";
    Scripts::Configs::WorldConfig blank;
    blank.Id = "blank";
    config->Worlds = {main, blank};
    // This id is static and would carry over from the test before.
    Economy::CachedActiveWorldId.clear();
    // The callback captures the fixture, so TearDown must remove it before the fixture is
    // destroyed.
    sink = Orrindale::OrrAnalytics::AddSink(
        [this](const std::string& name, const Orrindale::AnalyticsParameters& p) { sent.emplace_back(name, p); });
  }
  void TearDown() override {
    Orrindale::OrrAnalytics::RemoveSink(sink);
    Scripts::SaveGame::ClearRecords();
    EngineTest::TearDown();
  }
  // A loaded main world with a record holding `currency` and `total`.
  void LoadMain(double currency, double total) {
    worlds->ActiveWorldConfig = config->Worlds[0];
    auto* root = Engine::SceneObject::Create("ActiveWorld-Main");
    worlds->ActiveWorld = root->AddComponent<Scripts::World>();
    Scripts::WorldData record;
    record.Currency = currency;
    record.TotalCurrency = total;
    Scripts::SaveGame::WorldData["main"] = record;
    // Points at the entry inside the map, not at the local record, which ends with this function.
    // The reload comes last because it takes the balances from this record.
    Scripts::SaveGame::ActiveWorldData = &Scripts::SaveGame::WorldData["main"];
    economy->ReloadActiveWorld();
  }

  Scripts::Configs::Config* config = nullptr;
  Scripts::Worlds* worlds = nullptr;
  Economy* economy = nullptr;
  int sink = 0;
  std::vector<std::pair<std::string, Orrindale::AnalyticsParameters>> sent;
};

// Traced: 100 + 50 gives 150 and the total goes from 500 to 550; withdrawing 150 empties the
// balance but leaves 550.
TEST_F(EconomyTest, SoftCurrencyDepositRaisesTheLifetimeTotalWithdrawalDoesNot) {
  LoadMain(100, 500);
  EXPECT_EQ(economy->ActiveWorldSoftCurrency, 100);
  economy->Deposit("main_Soft", 50);
  EXPECT_EQ(economy->Balance("main_Soft"), 150);
  EXPECT_EQ(economy->Balance("main_Soft_Total"), 550);
  EXPECT_TRUE(economy->Withdraw("main_Soft", 150));
  EXPECT_EQ(economy->Balance("main_Soft"), 0) << "withdrawing exactly the balance leaves 0";
  EXPECT_EQ(economy->Balance("main_Soft_Total"), 550);
  EXPECT_EQ(economy->ActiveWorldSoftCurrency, 0);
}

TEST_F(EconomyTest, OtherCurrenciesLeaveTheTotalAloneAndShortWithdrawalsChangeNothing) {
  LoadMain(10, 10);
  int calls = 0;
  // The one expected call comes from the deposit of 5; the refused withdrawal of 6 must not add a
  // second.
  auto token = economy->AddListener("HA", [&](double) { ++calls; });
  economy->Deposit("HA", 5);
  EXPECT_EQ(economy->Balance("main_Soft_Total"), 10);
  EXPECT_FALSE(economy->Withdraw("HA", 6));
  EXPECT_EQ(economy->Balance("HA"), 5);
  EXPECT_EQ(calls, 1) << "a refused withdrawal calls no listener";
  EXPECT_FALSE(economy->Withdraw("XX", 1));
  EXPECT_TRUE(economy->Currencies.contains("XX")) << "the unknown currency is created at 0";
  economy->RemoveListener("HA", token);

  TestSupport::LogCapture log;
  economy->RemoveListener("never", token);
  EXPECT_TRUE(log.Contains("Tried to remove listener from a currency with no actions"));
}

// The two mission deposits merge into one event of 2 + 3 = 5, and the deposit without a source is
// not counted in it. SU has its own event, so a flush sends two. A withdrawal with a source skips
// the batch.
TEST_F(EconomyTest, SourcesAreBatchedPerCurrencyAndSourceAndSinksSentAtOnce) {
  LoadMain(0, 0);
  economy->Deposit("HA", 2, "mission");
  economy->Deposit("HA", 3, "mission");
  economy->Deposit("HA", 1);
  economy->Deposit("SU", 4, "prestige");
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(economy->Withdraw("HA", 1, "shop"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "currency_sink");
  EXPECT_EQ(sent[0].second.at("currency_source"), "shop");
  sent.clear();
  economy->FlushCurrencySources();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].second.at("amount"), "5");
  EXPECT_EQ(sent[1].second.at("currency"), "SU");
  sent.clear();
  // A flush empties the batch, so a second one has nothing to send.
  economy->FlushCurrencySources();
  EXPECT_TRUE(sent.empty());
}

TEST_F(EconomyTest, FlushRoutineRunsEveryFiveSecondsOfGameTime) {
  LoadMain(0, 0);
  economy->Initialize();
  economy->Deposit("HA", 1, "x");
  // Nothing may be sent by frame 49 and one event must be out by frame 51, which leaves a frame of
  // slack around the five-second mark.
  Frames(49);
  EXPECT_TRUE(sent.empty());
  Frames(2);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "currency_source");
}

TEST_F(EconomyTest, DisplayTextsUseOneDecimalAfterReloadAndTwoAfterAChange) {
  economy->Initialize();
  LoadMain(123456, 123456);
  // Digits are cut, not rounded: 123.456 shows as 123.4, and after the deposit 123.457 shows as
  // 123.45. Rounding would give 123.5 and 123.46.
  EXPECT_EQ(economy->GetCurrencyString("main_Soft"), "123.4 K");
  economy->Deposit("main_Soft", 1);
  EXPECT_EQ(economy->GetCurrencyString("main_Soft"), "123.45 K");
  EXPECT_EQ(economy->GetCurrencyString("unknown"), "0");
  EXPECT_TRUE(economy->CurrencyToString.contains("unknown"));
}

// A matching row decides even with an empty definition; "festival" has no row, so its id is built
// by adding "_Soft".
TEST_F(EconomyTest, WorldCurrencyIdsFollowTheFirstRowEvenWhenEmpty) {
  EXPECT_EQ(Economy::GetWorldCurrency("main"), "main_Soft");
  EXPECT_EQ(Economy::GetWorldCurrency("blank"), "") << "a row with an empty definition gives an empty id";
  EXPECT_EQ(Economy::GetWorldCurrency("festival"), "festival_Soft");
  EXPECT_EQ(Economy::GetWorldSecondaryCurrency("main"), "SC");
  EXPECT_EQ(Economy::GetTotalWorldCurrency("main"), "main_Soft_Total");
  TestSupport::LogCapture log;
  // LoadMain was not called, so no world is active: the result is empty and a message is logged.
  EXPECT_EQ(Economy::ActiveWorldCurrency(), "");
  EXPECT_TRUE(log.Contains("Cannot get world currency while not world is loaded"));
}

}  // namespace
