// Game settings: the server's map applied field by field over the defaults.
#include <gtest/gtest.h>

#include "backend/call_layer/call_layer_hooks.h"
#include "backend/game_settings.h"
#include "engine/core/device.h"
#include "engine/core/scene_object.h"
#include "tests/support/test_support.h"

namespace {

using namespace Scripts;
using Json = nlohmann::json;

// Checks how a server map becomes a settings record and how the GameSettings component asks for
// that map. The build tests change single entries of a complete map and compare each field with
// the server's value, the local value or the record's default. The component tests replace the
// entity call and the hooks, so the request is kept and the test answers it by hand. The component
// must hold its loading blocker until a successful reply arrives and show a pop-up when the answer
// is refused.
std::map<std::string, Json> FullServerMap() {
  std::map<std::string, Json> m;
  GameSettingsObject defaults;
  // The map is made from the record's own fields, so it stays complete when fields are added, and
  // a test that erases a key makes just that key missing.
  Json all = Engine::Fields::ToJson(defaults);
  for (auto it = all.begin(); it != all.end(); ++it) m[it.key()] = it.value();
  return m;
}

TEST(GameSettingsBuild, ServerValuesAndLocalFallbacks) {
  GameSettingsObject local;
  // Differs from the record's default of 5, so the result shows which of the two fallbacks was
  // taken.
  local.RateUsMinPrestige = 9;
  local.SaleStores = {"LocalSale"};
  local.MainWorldId = "local-main";
  std::map<std::string, Json> server = FullServerMap();
  // A key the server leaves out falls back to the local value, unlike a key that is present but
  // empty.
  server.erase("SaleStores");
  server.erase("BucketName");
  server["RateUsMinPrestige"] = "";              // empty: the record default (5), not the local one
  server["RateUsMinMissions"] = "3";             // a number in text
  server["IdleEarningsMaxCash"] = 1234.5;        // a number
  server["Flag_GachaLerping"] = "true";
  server["TimeBoxReward"] = "\"TimeBoxPack\"";   // quoted text
  server["DailyDealLength"] = "86,400";          // group separator
  // Has to be in place before Build, which logs while it goes through the fields.
  TestSupport::LogCapture log;
  GameSettingsObject s = GameSettings::Build(server, local);
  EXPECT_EQ(s.RateUsMinPrestige, 5);
  EXPECT_EQ(s.RateUsMinMissions, 3);
  EXPECT_FLOAT_EQ(s.IdleEarningsMaxCash, 1234.5f);
  EXPECT_TRUE(s.Flag_GachaLerping);
  EXPECT_EQ(s.TimeBoxReward, "TimeBoxPack");
  EXPECT_DOUBLE_EQ(s.DailyDealLength, 86400);
  EXPECT_EQ(s.SaleStores, std::vector<std::string>{"LocalSale"});
  EXPECT_EQ(s.MainWorldId, "main");  // the server named it
  ASSERT_TRUE(s.BucketName.has_value());
  EXPECT_EQ(*s.BucketName, "");  // none anywhere: the empty bucket, not none
  EXPECT_TRUE(log.Contains("Game setting SaleStores is missing"));
  // Two keys were erased and two warnings are expected. The numbers in text, the quoted text and
  // the group separator are converted without one.
  EXPECT_EQ(log.Warnings().size(), 2u);
  EXPECT_TRUE(log.Errors().empty());
}

// One value that does not fit used to abort the whole answer.
TEST(GameSettingsBuild, OneBadValueCostsOnlyThatField) {
  GameSettingsObject local;
  local.SecondsBetweenStoreUpdates = 45;
  std::map<std::string, Json> server = FullServerMap();
  // A value that cannot be read keeps the local 45, whereas an empty text would give the record's
  // default.
  server["SecondsBetweenStoreUpdates"] = "ninety";
  server["EventUnlockPrestige"] = Json::object();
  server["SaleStores"] = Json{"A", "B"};  // a list is taken as a list
  server["VIPReward"] = "GoldPack";
  TestSupport::LogCapture log;
  GameSettingsObject s = GameSettings::Build(server, local);
  EXPECT_EQ(s.SecondsBetweenStoreUpdates, 45);
  // The test left the local record's field alone, so this 4 is its initial value.
  EXPECT_EQ(s.EventUnlockPrestige, 4);
  EXPECT_EQ(s.SaleStores, (std::vector<std::string>{"A", "B"}));
  // Plain text without quotes is accepted just as the quoted form is.
  EXPECT_EQ(s.VIPReward, "GoldPack");
  EXPECT_TRUE(log.Contains("Game setting SecondsBetweenStoreUpdates: the server's value \"ninety\" does not fit"));
  EXPECT_TRUE(log.Contains("Game setting EventUnlockPrestige"));
}

// Keeps what the component shows, and keeps the blocker's condition so that a test can ask at a
// chosen moment whether loading may go on.
struct RecordingHooks : Backend::CallLayerHooks {
  std::vector<std::string> PopUps;
  std::vector<std::string> Blockers;
  void ShowServerIssuePopUp(bool, const std::string& id, const std::string&) override { PopUps.push_back(id); }
  void RegisterLoadingBlocker(const std::string& text, std::function<bool()> ready) override {
    Blockers.push_back(text);
    Ready = ready;
  }
  std::function<bool()> Ready;
};

class GameSettingsTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    hooks_ = std::make_shared<RecordingHooks>();
    Backend::InstallHooks(hooks_);
    // Stands in for the server call. It stores the reply callback instead of running it, which
    // lets a test look at the state between request and answer.
    GameSettings::Calls().ExecuteEntity = [this](const std::string& name, const VersionedGameSettingsRequest& r,
                                                 auto reply) {
      function_ = name;
      request_ = r;
      reply_ = reply;
    };
    settings_ = Engine::SceneObject::Create("GameSettings")->AddComponent<GameSettings>();
  }
  void TearDown() override {
    // The calls, the hooks and the debug flag outlive a single test, and the replaced call
    // captures this fixture, so all of them are reset before the base class tears down.
    GameSettings::Calls() = {};
    Backend::InstallHooks(nullptr);
    Engine::Device::SetDebugBuild(false);
    EngineTest::TearDown();
  }
  std::shared_ptr<RecordingHooks> hooks_;
  GameSettings* settings_ = nullptr;
  std::string function_;
  VersionedGameSettingsRequest request_;
  std::function<void(const VersionedGameSettingsReply&)> reply_;
};

TEST_F(GameSettingsTest, AsksForThisVersionAndPlatform) {
  Engine::Device::SetAppVersion("2.0.1");
  settings_->Initialize();
  EXPECT_EQ(function_, "getEntityVersionedGameSettings");
  EXPECT_EQ(request_.Version, "2.0.1");
  EXPECT_EQ(request_.Platform, Engine::Device::PlatformName());
  EXPECT_EQ(hooks_->Blockers, std::vector<std::string>{"Loading GameSettings..."});
  // The request has gone out but has no answer yet, so the blocker must still hold.
  EXPECT_FALSE(hooks_->Ready());
  // The shared pointer leads to the component's own record from Initialize on, before any reply
  // has filled it.
  EXPECT_EQ(GameSettings::Settings(), &settings_->settings);

  VersionedGameSettingsReply reply;
  reply.Success = true;
  reply.Payload.GameSettings = FullServerMap();
  reply.Payload.GameSettings["MainWorldId"] = "other";
  // Delivers the answer by hand; the lines below expect its effects at once, without running
  // frames.
  reply_(reply);
  EXPECT_TRUE(settings_->Initialized);
  EXPECT_TRUE(hooks_->Ready());
  EXPECT_EQ(GameSettings::Settings()->MainWorldId, "other");

  Engine::Device::SetDebugBuild(true);
  settings_->Initialize();
  // A debug build asks for the platform "WindowsEditor" in place of the device's own name.
  EXPECT_EQ(request_.Platform, "WindowsEditor");
}

// A refused answer used to leave start-up waiting with nothing on screen.
TEST_F(GameSettingsTest, RefusedAnswerShowsTheServerIssue) {
  TestSupport::LogCapture log;
  settings_->Initialize();
  VersionedGameSettingsReply reply;
  reply.Success = false;
  reply.ErrorString = "no settings for this version";
  reply_(reply);
  // A refusal leaves the component uninitialized, so the pop-up is what tells the player.
  EXPECT_FALSE(settings_->Initialized);
  EXPECT_EQ(hooks_->PopUps, std::vector<std::string>{"game-settings-failed"});
  EXPECT_TRUE(log.Contains("Failed to get game settings: no settings for this version"));
}

}  // namespace
