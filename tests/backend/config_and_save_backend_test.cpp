// The configuration and the save game against the real local backend on
// loopback, through the login, the call layer and the backend client.
#include <gtest/gtest.h>

#include "backend/backend_client.h"
#include "backend/call_layer/backend_wrappers.h"
#include "backend/call_layer/call_layer_hooks.h"
#include "backend/config/backend_calls.h"
#include "backend/config/config.h"
#include "backend/game_settings.h"
#include "backend/login/backend_login.h"
#include "backend/records/record_reader.h"
#include "backend/save_game.h"
#include "engine/core/device.h"
#include "engine/core/player_prefs.h"
#include "engine/core/scene_object.h"
#include "server/local_server.h"
#include "tests/support/test_support.h"

namespace {

using namespace Scripts;

// Keeps each pop-up as one string, so a test can demand that there were none and print the first
// one when a wait fails.
struct QuietHooks : Backend::CallLayerHooks {
  std::vector<std::string> PopUps;
  bool Saving = false;
  void ShowServerIssuePopUp(bool, const std::string& id, const std::string& info) override {
    PopUps.push_back(id + " " + info);
  }
  void ShowPopUpWithReport(const std::string&, const std::string&, const std::string&, const std::string& id,
                           std::function<void()>) override {
    PopUps.push_back(id);
  }
  bool IsSaving() const override { return Saving; }
  Backend::CallLayerSettings Settings() const override {
    Backend::CallLayerSettings s;
    s.Initialized = true;
    // The same id is the key under which the save test files its world.
    s.MainWorldId = "main";
    return s;
  }
  void QuitApplication() override {}
};

// Runs the configuration, save and login components together on one scene object against a server
// with a temporary database and the sample tables from the source tree. Much of what they use is
// static, so SetUp resets it and TearDown clears it again; a new test that sets other static state
// has to undo that itself.
class ConfigAndSaveBackendTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Without this variable the sample tables cannot be found, and the assertion ends the setup
    // before the server is started.
    const char* source = std::getenv("VIDHOUSE_SOURCE_DIR");
    ASSERT_TRUE(source);
    Server::ServerSettings settings;
    settings.DatabasePath = (dir_.Path() / "backend.sqlite").string();
    settings.ConfigFolder = (std::filesystem::path(source) / "content" / "config").string();
    settings.WorkerThreads = 2;
    ASSERT_TRUE(server_.Start(settings));
    ASSERT_TRUE(Engine::PlayerPrefs::Open(dir_.Path() / "prefs.db"));
    Engine::PlayerPrefs::DeleteAll();
    Engine::Device::SetAppVersion("1.0.0");
    Engine::Device::SetDebugBuild(false);
    Backend::BackendClient::SetBaseUrl(server_.BaseUrl());
    Backend::BackendClient::SetTitleId("VIDHOUSE");
    Backend::BackendClient::SetTimeoutSeconds(5);
    Backend::BackendClient::ClearSession();
    Backend::InstallHooks(hooks_);
    auto* main = Engine::SceneObject::Create("Main");
    main->AddComponent<Backend::BackendWrappers>();
    login_ = main->AddComponent<Backend::BackendLogin>();
    config_ = main->AddComponent<Configs::Config>();
    save_ = main->AddComponent<SaveGame>();
    InstallConfigAndSaveBackendCalls();
    // The records and the set of loaded worlds are static, so what an earlier test in the same
    // process left there would count as loaded here.
    SaveGame::ClearRecords();
    SaveGame::LoadedWorlds.clear();
    Frames(1);
  }
  void TearDown() override {
    // Empties both static call tables, so a function that a test put in, such as GameReady, does
    // not reach the next test.
    Configs::Config::Calls() = {};
    SaveGame::Calls() = {};
    SaveGame::ClearRecords();
    SaveGame::LoadedWorlds.clear();
    Backend::InstallHooks(nullptr);
    Engine::PlayerPrefs::Close();
    EngineTest::TearDown();
    // Stopped after the engine's teardown, so the server is still there for requests under way
    // until the components are gone.
    server_.Stop();
  }

  // Asks for the same extra data as the game's own login, because the configuration test needs
  // title data that comes with the login reply.
  void SignIn(const std::string& id) {
    bool done = false;
    Backend::BackendClient::LoginWithCustomID(
        id, true, Backend::BackendLogin::GenerateInfoRequest(),
        [&](const Backend::LoginResult&) {
          done = true;
        },
        [&](const Backend::BackendError& e) { FAIL() << e.GenerateErrorReport(); });
    ASSERT_TRUE(RunUntil([&] { return done; }));
  }

  // The last check after the loop counts a condition met in the final frame. As done is called
  // again and again, it should not change anything.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 100) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
    return done();
  }

  TestSupport::TempDir dir_;
  Server::LocalServer server_;
  std::shared_ptr<QuietHooks> hooks_ = std::make_shared<QuietHooks>();
  Backend::BackendLogin* login_ = nullptr;
  Configs::Config* config_ = nullptr;
  SaveGame* save_ = nullptr;
};

// Goes the whole way in order: sign in, load the configuration, load the save, change it, write
// it, and read it back from the server.
TEST_F(ConfigAndSaveBackendTest, DownloadsTheSampleTablesAndSavesTheRecords) {
  SignIn("player-one");
  TestSupport::LogCapture log;
  config_->Initialize();
  ASSERT_TRUE(RunUntil([&] { return config_->Ready; })) << (hooks_->PopUps.empty() ? "" : hooks_->PopUps[0]);
  EXPECT_EQ(config_->ConfigVersion, 1);
  // One table is expected for each title data key, so a key added without a sample table shows up
  // here.
  EXPECT_EQ(config_->AllConfigs.size(), Configs::TitleDataKeys().size());
  EXPECT_EQ(config_->LastLoad.Errors, 0);
  EXPECT_FALSE(config_->Worlds.empty());
  EXPECT_FALSE(config_->VidlingStats.empty());  // from the login's title data
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("LatestConfigVersion"), 1);

  save_->Initialize();
  ASSERT_TRUE(RunUntil([&] { return save_->SaveGameLoaded; }));
  ASSERT_TRUE(SaveGame::GlobalData);
  EXPECT_EQ(SaveGame::GlobalData->Version, 3);  // a new player

  // A world load would do this; then a save writes both records.
  SaveGame::GlobalData->GameTime = 99;
  SaveGame::WorldData["main"].RealStartTime = 1000;
  SaveGame::WorldData["main"].Currency = 42;
  // Points at the map's own entry, not at a copy, so the save sees the 42 set above.
  SaveGame::ActiveWorldData = &SaveGame::WorldData["main"];
  SaveGame::LoadedWorlds.insert("main");
  // No game runs here that could report itself ready, so the test gives the answer for it.
  SaveGame::Calls().GameReady = [] { return true; };
  save_->SaveToTitleData(true);
  // The flag is set within the call itself, before any frame runs; the wait below then follows it
  // until the save has ended.
  EXPECT_TRUE(save_->IsSaving);
  ASSERT_TRUE(RunUntil([&] { return !save_->IsSaving; }));
  EXPECT_EQ(save_->savesConfirmed, 1);

  std::map<std::string, Backend::UserDataRecord> stored;
  bool got = false;
  // Reads through the client and not through the save component, so the values checked come from
  // the server and not from the records in memory.
  Backend::BackendClient::GetUserData({"Global_Data", "main"}, [&](const auto& data) { stored = data; got = true; },
                                      [&](const Backend::BackendError& e) { FAIL() << e.GenerateErrorReport(); });
  ASSERT_TRUE(RunUntil([&] { return got; }));
  ASSERT_TRUE(stored.contains("Global_Data"));
  GlobalData account;
  // Parsed into a fresh record, so the 99 can only have come from the stored text.
  ASSERT_TRUE(Records::Read(stored["Global_Data"].Value, account, "GlobalData"));
  EXPECT_EQ(account.GameTime, 99);
  WorldData world;
  ASSERT_TRUE(Records::Read(stored["main"].Value, world, "WorldData"));
  EXPECT_EQ(world.Currency, 42);
  EXPECT_TRUE(hooks_->PopUps.empty());
}

TEST_F(ConfigAndSaveBackendTest, GameSettingsComeFromTheEntityFunction) {
  SignIn("player-two");
  GameSettings* settings = Engine::SceneObject::Create("Settings")->AddComponent<GameSettings>();
  // Set to a value that the server does not have. Finding "TimeBoxPack" afterwards proves that the
  // reply replaced the local default.
  settings->DefaultSettings.TimeBoxReward = "LocalOnly";
  // Starts capturing just before Initialize, so the checks for no warnings and no errors cover the
  // loading of the settings and not the sign-in.
  TestSupport::LogCapture log;
  settings->Initialize();
  ASSERT_TRUE(RunUntil([&] { return settings->Initialized; })) << (hooks_->PopUps.empty() ? "" : hooks_->PopUps[0]);
  EXPECT_EQ(GameSettings::Settings()->TimeBoxReward, "TimeBoxPack");  // the sample's value
  EXPECT_EQ(GameSettings::Settings()->MainWorldId, "main");
  EXPECT_TRUE(log.Warnings().empty());  // the sample names every setting
  EXPECT_TRUE(log.Errors().empty());
  // TearDown clears the call tables of Config and SaveGame but not this one, so the test has to do
  // it.
  GameSettings::Calls() = {};
}

}  // namespace
