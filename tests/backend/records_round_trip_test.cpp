// Saved records: every field survives JSON, member names and number forms are
// the stored format, and defaults fill what older records lack.
#include <gtest/gtest.h>

#include "backend/records/global_data.h"
#include "backend/records/record_migrations.h"
#include "backend/records/record_reader.h"
#include "backend/records/world_data.h"
#include "tests/support/test_support.h"

namespace {

using namespace Scripts;
using Json = nlohmann::json;

// Every field away from its default, so a field the writer or reader skipped shows.
GlobalData FullGlobalData() {
  GlobalData g;
  g.Version = 3;
  g.WorldIdToPrestigeCount = {{"main", 4}, {"event;1;2026;spring", 1}};
  g.StoreData.Receipts = {{"StarterPack", "main", 1766700000.5}};
  g.StoreData.SalesSeenTime = {{"sale-1", 1766800000}};
  g.StoreData.PreviousActiveStores = {{"main", {"MainStore", "SaleStore"}}};
  g.StoreData.SaleWindowShownState = {{"sale-1", SalwWindowState::FinalShow}};
  g.StoreData.SaleWindowShown = {"sale-1"};
  g.StoreData.PurchaseHistory = {"OldPack"};
  g.RateUsShown = true;
  g.TutorialStep = 7;
  g.CompletedTutorialSteps = {"intro", "first-room"};
  g.TutorialFinishedAllRequired = true;
  g.DailyDealSaveData["main"] = {{{"vid_ava", 2}}, 1766780000, 3};
  g.FreeCrateSaveData["main"] = {1766790000};
  g.BoostEndTimeDict = {{"main", 1766700300}};
  g.HasCustomizedCharacter = true;
  g.CharacterSex = Sex::Female;
  g.CharacterEquipment = {{GearSlot::Shoes, "gear_sneakers", "#A1B2C3"}};
  g.AccountLinked = true;
  g.NextTimeBoxDay = 46385.0;
  g.GameTime = 3600.25;
  g.SeenGenerators = {{"main", {0, 1, 2}}};
  g.BuyAmountPreference = 10;
  g.MusicVolume = 0;
  g.SFXVolume = 0;
  g.PreviousEvent = "1;2026;weekly";
  g.WorldToCharacterId = {{"main", "CHAR1"}};
  g.CollectedFollows = {"video-site"};
  g.VisitedWorlds = {"main", "spring"};
  g.WorldToHouse = {{"main", "House2"}};
  g.WorldIdToSeenSubGoals = {{"main", {"sub-1"}}};
  g.LastVIPReceived = 1766600000;
  g.TotalOfferwallCredits = 12;
  g.EventSeenOverviewAnimation = {"spring"};
  return g;
}

WorldData FullWorldData() {
  WorldData w;
  w.Version = 1;
  w.Generators = {{0, true, true, 25, 1.5f}, {1, false, true, 3, 0.25f}};
  w.Missions = {{"m1", 12.5, 100, true, true, 10, 20, 1766700000, 1766700100,
                 Scripts::CollectionPrediction{{{"vid_a", 2}}, {{"HA", 5}}}}};
  w.CompletedMissions = {"m0"};
  w.LastTimePlayed = 1766700200;
  w.TotalCurrency = 1e12;
  w.Currency = 12345.5;
  w.GameStartTime = 120;
  w.RealStartTime = 1766000000;
  return w;
}

template <class T>
size_t FieldCount() {
  size_t n = 0;
  T{}.VisitFields([&](const char*, const auto&) { ++n; });
  return n;
}

TEST(RecordsRoundTrip, GlobalDataKeepsEveryField) {
  TestSupport::LogCapture log;
  const GlobalData original = FullGlobalData();
  const std::string text = Records::Write(original);
  const Json json = Json::parse(text);
  EXPECT_EQ(json.size(), FieldCount<GlobalData>());
  GlobalData back;
  ASSERT_TRUE(Records::Read(text, back, "GlobalData"));
  EXPECT_EQ(Engine::Fields::ToJson(back), json);
  EXPECT_TRUE(log.Errors().empty());
}

TEST(RecordsRoundTrip, WorldDataKeepsEveryField) {
  const WorldData original = FullWorldData();
  const std::string text = Records::Write(original);
  const Json json = Json::parse(text);
  EXPECT_EQ(json.size(), FieldCount<WorldData>());
  EXPECT_EQ(json["Missions"][0].size(), FieldCount<MissionSaveData>());
  EXPECT_EQ(json["Generators"][0].size(), FieldCount<GeneratorSaveData>());
  WorldData back;
  ASSERT_TRUE(Records::Read(text, back, "WorldData"));
  EXPECT_EQ(Engine::Fields::ToJson(back), json);
}

TEST(RecordsRoundTrip, StoredFormIsTheGamesOwn) {
  const Json g = Engine::Fields::ToJson(FullGlobalData());
  // Enumerations travel as numbers.
  EXPECT_EQ(g["CharacterSex"], 2);
  EXPECT_EQ(g["CharacterEquipment"][0]["SlotType"], 7);
  EXPECT_EQ(g["StoreData"]["SaleWindowShownState"]["sale-1"], 2);
  EXPECT_EQ(g["PreviousEvent"], "1;2026;weekly");
  const Json w = Engine::Fields::ToJson(FullWorldData());
  EXPECT_TRUE(w["Missions"][0].contains("Acitve"));
  EXPECT_FALSE(w["Missions"][0].contains("Active"));
  // No previous event is written as null and read back as none.
  GlobalData none;
  EXPECT_TRUE(Engine::Fields::ToJson(none)["PreviousEvent"].is_null());
  GlobalData back;
  back.PreviousEvent = "x";
  ASSERT_TRUE(Records::Read(Records::Write(none), back, "GlobalData"));
  EXPECT_FALSE(back.PreviousEvent.has_value());
}

TEST(RecordsRoundTrip, OlderAccountRecordTakesDefaults) {
  GlobalData g;
  ASSERT_TRUE(Records::Read(R"({"GameTime": 5, "StoreData": {"PurchaseHistory": ["a"]}})", g, "GlobalData"));
  EXPECT_EQ(g.Version, 0);
  EXPECT_EQ(g.BuyAmountPreference, 1);
  EXPECT_EQ(g.MusicVolume, 1.0f);
  EXPECT_EQ(g.SFXVolume, 1.0f);
  EXPECT_EQ(g.GameTime, 5);
  EXPECT_EQ(GlobalData::NewAccount().Version, 3);
}

TEST(RecordsRoundTrip, BadTextKeepsTheRecordAndSaysWhy) {
  TestSupport::LogCapture log;
  GlobalData g;
  g.GameTime = 42;
  EXPECT_FALSE(Records::Read(R"({"GameTime": )", g, "GlobalData"));
  EXPECT_EQ(g.GameTime, 42);
  EXPECT_FALSE(Records::Read("[1, 2]", g, "GlobalData"));
  EXPECT_EQ(log.Errors().size(), 2u);

  // A wrong type in one member costs only that member.
  log.Clear();
  WorldData w;
  EXPECT_FALSE(Records::Read(R"({"Currency": "lots", "TotalCurrency": 9, "Missions": [{"Acitve": 1}]})", w, "WorldData"));
  EXPECT_EQ(w.Currency, 0);
  EXPECT_EQ(w.TotalCurrency, 9);
  ASSERT_EQ(w.Missions.size(), 1u);
  EXPECT_TRUE(log.Contains("Could not read WorldData field 'Currency'"));
  EXPECT_TRUE(log.Contains("Missions[0].Acitve"));
}

TEST(RecordMigrations, StoreReceiptsFromPurchaseHistory) {
  GlobalData g;
  g.StoreData.PurchaseHistory = {"PackA", "PackB"};
  ASSERT_TRUE(RecordMigrations::MigrateStoreReceipts(g));
  EXPECT_EQ(g.Version, 1);
  ASSERT_EQ(g.StoreData.Receipts.size(), 2u);
  EXPECT_EQ(g.StoreData.Receipts[1].ItemId, "PackB");
  EXPECT_EQ(g.StoreData.Receipts[1].WorldId, "Unknown");
  EXPECT_EQ(g.StoreData.Receipts[1].TimeOfPurchase, -1);
  EXPECT_FALSE(RecordMigrations::MigrateStoreReceipts(g));  // once only
  EXPECT_EQ(g.StoreData.Receipts.size(), 2u);
}

TEST(RecordMigrations, GeneratorSlotsNumberedByIndex) {
  WorldData w;
  ASSERT_TRUE(Records::Read(R"({"Generators": [{"Level": 3}, {"Level": 1}, {"SlotId": 9}]})", w, "WorldData"));
  ASSERT_TRUE(RecordMigrations::NumberGeneratorSlots(w));
  EXPECT_EQ(w.Version, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Generators[i].SlotId, i);
  w.Generators[0].SlotId = 5;
  EXPECT_FALSE(RecordMigrations::NumberGeneratorSlots(w));
  EXPECT_EQ(w.Generators[0].SlotId, 5);
}

TEST(GearColor, AlwaysHashAndSixUpperHexDigits) {
  EXPECT_EQ(GearColorText(255, 0, 171), "#FF00AB");
  EXPECT_EQ(GearColorText(300, -4, 10), "#FF000A");
  EXPECT_TRUE(IsGearColorText("#A1B2C3"));
  for (const char* bad : {"#a1b2c3", "A1B2C3", "#A1B2C", "#A1B2C3D", "#G1B2C3"}) EXPECT_FALSE(IsGearColorText(bad)) << bad;
}

}  // namespace
