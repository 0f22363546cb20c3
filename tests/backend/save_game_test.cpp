// Save game: loading and migrating records, chunked writes and IsSaving,
// autosave, pause, and the migration reward.
#include <gtest/gtest.h>

#include "backend/call_layer/call_layer_hooks.h"
#include "backend/records/record_reader.h"
#include "backend/save_game.h"
#include "backend/save_game_migration.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "tests/support/test_support.h"

namespace {

using namespace Scripts;

struct RecordingHooks : Backend::CallLayerHooks {
  std::vector<std::string> PopUps;  // analytic ids
  std::vector<std::string> Blockers;
  int Quits = 0;
  void ShowPopUpWithReport(const std::string& title, const std::string&, const std::string&, const std::string& id,
                           std::function<void()> onButton) override {
    PopUps.push_back(id + ":" + title);
    LastButton = std::move(onButton);
  }
  void QuitApplication() override { ++Quits; }
  void RegisterLoadingBlocker(const std::string& text, std::function<bool()>) override { Blockers.push_back(text); }
  std::function<void()> LastButton;
};

struct PendingWrite {
  SaveGameCalls::DataMap Data;
  std::function<void()> Ok;
  SaveGameCalls::OnError Fail;
};

class SaveGameTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    hooks_ = std::make_shared<RecordingHooks>();
    Backend::InstallHooks(hooks_);
    SaveGame::ClearRecords();
    SaveGame::LoadedWorlds.clear();
    UserMigration::ShowMigration = false;
    UserMigration::Calls() = {};
    SaveGameCalls& calls = SaveGame::Calls();
    calls = {};
    calls.LoginGlobalData = [this] { return loginRecord_; };
    calls.ConfigWorldIds = [] { return std::vector<std::string>{"main", "spring"}; };
    calls.GetUserData = [this](const std::vector<std::string>& keys, auto ok, auto fail) {
      requestedKeys_ = keys;
      onRecords_ = ok;
      onRecordsFailed_ = fail;
    };
    calls.UpdateUserData = [this](const SaveGameCalls::DataMap& data, auto ok, auto fail) {
      writes_.push_back({data, ok, fail});
    };
    calls.GameReady = [this] { return gameReady_; };
    calls.ActiveWorldExists = [] { return true; };
    calls.ActiveWorldReady = [this] { return worldReady_; };
    calls.BeforeSave = [this](WorldData& w) { w.LastTimePlayed = ++beforeSaves_; };
    calls.FlushTelemetryEvents = [this] { ++flushes_; };
    object_ = Engine::SceneObject::Create("SaveGame");
    save_ = object_->AddComponent<SaveGame>();
  }
  void TearDown() override {
    SaveGame::Calls() = {};
    SaveGame::ClearRecords();
    SaveGame::LoadedWorlds.clear();
    Backend::InstallHooks(nullptr);
    EngineTest::TearDown();
  }

  // A loaded game with `worlds` world records, all loaded this run.
  void LoadedGame(int worlds) {
    save_->Initialize();
    std::map<std::string, std::string> records;
    for (int i = 0; i < worlds; ++i) {
      WorldData w;
      w.RealStartTime = 1000 + i;
      records["world" + std::to_string(i)] = Records::Write(w);
      SaveGame::LoadedWorlds.insert("world" + std::to_string(i));
    }
    onRecords_(records);
    SaveGame::ActiveWorldData = &SaveGame::WorldData.begin()->second;
    save_->EnableSaving();
  }

  std::shared_ptr<RecordingHooks> hooks_;
  Engine::SceneObject* object_ = nullptr;
  SaveGame* save_ = nullptr;
  std::optional<std::string> loginRecord_;
  std::vector<std::string> requestedKeys_;
  std::function<void(const SaveGameCalls::DataMap&)> onRecords_;
  SaveGameCalls::OnError onRecordsFailed_;
  std::vector<PendingWrite> writes_;
  bool gameReady_ = true;
  bool worldReady_ = true;
  int beforeSaves_ = 0;
  int flushes_ = 0;
};

TEST_F(SaveGameTest, NewPlayerGetsCurrentRecordAndNoMigration) {
  save_->Initialize();
  ASSERT_TRUE(SaveGame::GlobalData);
  EXPECT_EQ(SaveGame::GlobalData->Version, 3);
  EXPECT_FALSE(UserMigration::ShowMigration);
  EXPECT_EQ(hooks_->Blockers, std::vector<std::string>{"Loading Save Data..."});
  EXPECT_FALSE(save_->SaveGameLoaded);
  onRecords_({});
  EXPECT_TRUE(save_->SaveGameLoaded);
}

TEST_F(SaveGameTest, VersionZeroAccountGainsReceiptsAndTheReward) {
  loginRecord_ = R"({"StoreData": {"PurchaseHistory": ["PackA", "PackB"]}, "VisitedWorlds": ["spring", "old-event"]})";
  save_->Initialize();
  ASSERT_TRUE(SaveGame::GlobalData);
  EXPECT_EQ(SaveGame::GlobalData->Version, 1);
  ASSERT_EQ(SaveGame::GlobalData->StoreData.Receipts.size(), 2u);
  EXPECT_EQ(SaveGame::GlobalData->StoreData.Receipts[0].WorldId, "Unknown");
  EXPECT_TRUE(UserMigration::ShowMigration);
  // Configured worlds, then visited ones, without duplicates.
  EXPECT_EQ(requestedKeys_, (std::vector<std::string>{"main", "spring", "old-event"}));
}

TEST_F(SaveGameTest, VersionZeroWorldRecordMigrates) {
  loginRecord_ = R"({"Version": 3})";
  save_->Initialize();
  onRecords_({{"main", R"({"Generators": [{"Level": 4}, {"Level": 2}, {"Level": 1}], "RealStartTime": 5})"}});
  ASSERT_TRUE(SaveGame::WorldData.contains("main"));
  const WorldData& w = SaveGame::WorldData["main"];
  EXPECT_EQ(w.Version, 1);
  ASSERT_EQ(w.Generators.size(), 3u);
  EXPECT_EQ(w.Generators[2].SlotId, 2);
  EXPECT_EQ(w.Generators[0].Level, 4u);
}

// A world record without start times used to wipe the whole account record.
TEST_F(SaveGameTest, WorldWithoutStartTimesKeepsTheAccount) {
  TestSupport::LogCapture log;
  loginRecord_ = R"({"Version": 3, "WorldIdToPrestigeCount": {"main": 6}})";
  save_->Initialize();
  onRecords_({{"main", R"({"Version": 1, "Currency": 500, "GameStartTime": 0, "RealStartTime": 0})"}});
  EXPECT_EQ(SaveGame::GlobalData->WorldIdToPrestigeCount.at("main"), 6);
  ASSERT_TRUE(SaveGame::WorldData.contains("main"));
  EXPECT_EQ(SaveGame::WorldData["main"].Currency, 500);
  EXPECT_NE(SaveGame::WorldData["main"].RealStartTime, 0);
  EXPECT_TRUE(log.Contains("has no start times"));
}

TEST_F(SaveGameTest, FailedReadShowsThePopUpAndQuits) {
  TestSupport::LogCapture log;
  save_->Initialize();
  onRecordsFailed_("timeout");
  EXPECT_FALSE(save_->SaveGameLoaded);
  EXPECT_TRUE(log.Contains("Failed to get world save data:\n timeout"));
  ASSERT_EQ(hooks_->PopUps, std::vector<std::string>{"saved-data-failed:Server Issue"});
  hooks_->LastButton();
  EXPECT_EQ(hooks_->Quits, 1);
}

TEST_F(SaveGameTest, UnreadableAccountRecordIsNeverOverwritten) {
  loginRecord_ = R"({"Version": 3, "GameTi)";
  save_->Initialize();
  EXPECT_FALSE(SaveGame::GlobalData);
  EXPECT_EQ(hooks_->PopUps.size(), 1u);
  save_->SaveToTitleData(true);
  EXPECT_TRUE(writes_.empty());
}

TEST_F(SaveGameTest, AnUnreadableWorldRecordIsKeptAndLoggedOnce) {
  TestSupport::LogCapture log;
  save_->Initialize();
  WorldData spring;
  spring.RealStartTime = 5;
  onRecords_({{"main", "{\"Version\": 3, \"Curr"}, {"spring", Records::Write(spring)}});
  EXPECT_TRUE(save_->SaveGameLoaded);
  EXPECT_FALSE(SaveGame::WorldData.contains("main"));
  // The player goes on in a fresh main world, and the game saves twice.
  SaveGame::WorldData["main"] = WorldData{};
  SaveGame::LoadedWorlds = {"main", "spring"};
  SaveGame::ActiveWorldData = &SaveGame::WorldData["main"];
  save_->EnableSaving();
  for (int i = 0; i < 2; ++i) {
    writes_.clear();
    save_->SaveToTitleData(true);
    ASSERT_EQ(writes_.size(), 1u);
    EXPECT_FALSE(writes_[0].Data.contains("main"));  // the stored record stays as it was
    EXPECT_TRUE(writes_[0].Data.contains("spring"));
    EXPECT_TRUE(writes_[0].Data.contains("Global_Data"));
    writes_[0].Ok();
  }
  EXPECT_EQ(log.Count("The world record main could not be read"), 1u);
}

TEST_F(SaveGameTest, WritesInChunksOfAtMostTen) {
  struct Case {
    int Worlds;
    std::vector<size_t> Sizes;
  };
  for (const Case& c : {Case{24, {10, 10, 5}}, Case{9, {10}}, Case{10, {10, 1}}, Case{0, {}}}) {
    SCOPED_TRACE(c.Worlds);
    SaveGame::ClearRecords();
    SaveGame::LoadedWorlds.clear();
    writes_.clear();
    if (c.Worlds == 0) {
      save_->Initialize();
      onRecords_({});
      save_->SaveToTitleData(true);  // no active world: nothing to write
      EXPECT_TRUE(writes_.empty());
      continue;
    }
    LoadedGame(c.Worlds);
    save_->SaveToTitleData(false);
    std::vector<size_t> sizes;
    for (const auto& w : writes_) sizes.push_back(w.Data.size());
    EXPECT_EQ(sizes, c.Sizes);
    EXPECT_TRUE(writes_[0].Data.contains("Global_Data"));
    EXPECT_EQ(save_->chunkedSaves, static_cast<int>(c.Sizes.size()));
    for (auto& w : writes_) w.Ok();
    EXPECT_FALSE(save_->IsSaving);
  }
}

TEST_F(SaveGameTest, IsSavingClearsWhenTheLastChunkAnswers) {
  LoadedGame(24);
  save_->SaveToTitleData(false);
  ASSERT_EQ(writes_.size(), 3u);
  EXPECT_TRUE(save_->IsSaving);
  writes_[0].Ok();
  writes_[1].Ok();
  EXPECT_TRUE(save_->IsSaving);
  writes_[2].Ok();
  EXPECT_FALSE(save_->IsSaving);
  EXPECT_EQ(save_->savesConfirmed, 3);
  EXPECT_EQ(beforeSaves_, 1);
}

// A failed chunk used to clear IsSaving while the other chunks were in flight.
TEST_F(SaveGameTest, FailedChunkKeepsIsSavingWhileOthersAreInFlight) {
  TestSupport::LogCapture log;
  LoadedGame(24);
  save_->SaveToTitleData(false);
  writes_[1].Fail("conflict");
  EXPECT_TRUE(log.Contains("Error updating title data: conflict"));
  EXPECT_TRUE(save_->IsSaving);
  writes_[0].Ok();
  EXPECT_TRUE(save_->IsSaving);
  writes_[2].Ok();
  EXPECT_FALSE(save_->IsSaving);
}

TEST_F(SaveGameTest, OverlappingWritesBothHoldIsSaving) {
  LoadedGame(2);
  save_->SaveToTitleData(false);
  save_->SaveToTitleData(false);
  ASSERT_EQ(writes_.size(), 2u);
  writes_[0].Ok();
  EXPECT_TRUE(save_->IsSaving);
  writes_[1].Ok();
  EXPECT_FALSE(save_->IsSaving);
}

TEST_F(SaveGameTest, NothingIsWrittenUnlessAllowed) {
  LoadedGame(1);
  gameReady_ = false;
  save_->SaveToTitleData(true);
  EXPECT_TRUE(writes_.empty());
  gameReady_ = true;
  save_->SavingEnabled = false;
  save_->SaveToTitleData(false);
  EXPECT_TRUE(writes_.empty());
  save_->SaveToTitleData(true);
  EXPECT_EQ(writes_.size(), 1u);
}

TEST_F(SaveGameTest, WorldsWithoutRecordsAreLeftOut) {
  LoadedGame(1);
  SaveGame::LoadedWorlds.insert("never-stored");
  save_->SaveToTitleData(false);
  ASSERT_EQ(writes_.size(), 1u);
  EXPECT_EQ(writes_[0].Data.size(), 2u);
  EXPECT_FALSE(writes_[0].Data.contains("never-stored"));
}

TEST_F(SaveGameTest, PauseDuringPrestigeFlushesButDoesNotWrite) {
  LoadedGame(1);
  save_->AllowedToSave = false;
  save_->OnApplicationPause(true);
  EXPECT_EQ(flushes_, 1);
  EXPECT_TRUE(writes_.empty());
  save_->OnApplicationPause(false);
  EXPECT_EQ(flushes_, 1);
  save_->AllowedToSave = true;
  save_->OnApplicationQuit();
  EXPECT_EQ(flushes_, 2);
  EXPECT_EQ(writes_.size(), 1u);
}

TEST_F(SaveGameTest, AutosaveEveryThirtySecondsWhileTheWorldIsReady) {
  LoadedGame(1);
  Frames(295);  // 29.5 s
  EXPECT_TRUE(writes_.empty());
  Frames(10);
  EXPECT_EQ(writes_.size(), 1u);
  worldReady_ = false;
  Frames(400);
  EXPECT_EQ(writes_.size(), 1u);
  worldReady_ = true;
  Frames(2);
  EXPECT_EQ(writes_.size(), 2u);
}

TEST(UserMigration, RewardFollowsTheBestPrestige) {
  GlobalData g;
  EXPECT_EQ(UserMigration::RewardAmount(g), 500);
  g.WorldIdToPrestigeCount = {{"main", 7}, {"spring", 2}};
  EXPECT_EQ(UserMigration::RewardAmount(g), 3500);
  EXPECT_EQ(UserMigration::AmountText(3500), "3500 <sprite name=Cash>");
}

TEST_F(SaveGameTest, MigrationRewardRunsOnceAndSprays) {
  loginRecord_ = R"({"Version": 2, "CompletedTutorialSteps": ["a"], "WorldIdToPrestigeCount": {"main": 3}})";
  save_->Initialize();
  std::function<void()> scriptSucceeded;
  std::vector<int> canvasOrders;
  std::string spray;
  UserMigration::Calls().MigrateUser = [&](std::function<void()> ok) { scriptSucceeded = ok; };
  UserMigration::Calls().SetTutorialCanvasOrder = [&](int order) { canvasOrders.push_back(order); };
  UserMigration::Calls().QueueCurrencySpray = [&](int icons, double amount, const std::string& currency,
                                                  const std::string& source) {
    spray = fmt::format("{} {} {} {}", icons, amount, currency, source);
  };
  ASSERT_TRUE(UserMigration::ShowMigration);
  ASSERT_TRUE(UserMigration::OnGameLoaded(*SaveGame::GlobalData));
  EXPECT_TRUE(SaveGame::GlobalData->CompletedTutorialSteps.empty());
  ASSERT_TRUE(scriptSucceeded);
  EXPECT_EQ(SaveGame::GlobalData->Version, 2);  // only the server's success moves it on
  scriptSucceeded();
  EXPECT_EQ(SaveGame::GlobalData->Version, 3);
  EXPECT_FALSE(UserMigration::ShowMigration);
  UserMigration::OnContinue(*SaveGame::GlobalData);
  EXPECT_EQ(spray, "15 1500 HA user-migration");
  EXPECT_EQ(canvasOrders, (std::vector<int>{-1, 2}));
  EXPECT_FALSE(UserMigration::OnGameLoaded(*SaveGame::GlobalData));
}

}  // namespace
