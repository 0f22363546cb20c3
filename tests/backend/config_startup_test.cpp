// Config start-up: which version applies, the preferences cache and the
// download.
#include <gtest/gtest.h>

#include "backend/config/config.h"
#include "engine/core/device.h"
#include "engine/core/player_prefs.h"
#include "engine/core/scene_object.h"
#include "tests/support/test_support.h"

namespace {

using namespace Scripts::Configs;

// Replaces the calls that Config makes to the outside with lambdas over this fixture's fields. A
// test sets the fields, runs Initialize, and then decides itself when the download is answered by
// calling reply_.
class ConfigStartupTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(Engine::PlayerPrefs::Open(dir_.Path() / "prefs.db"));
    // An empty store means no cached version, so a test starts with a download unless it fills the
    // cache itself.
    Engine::PlayerPrefs::DeleteAll();
    Engine::Device::SetAppVersion("1.4.2");
    Engine::Device::SetDebugBuild(false);
    // The three version keys carry different numbers, so the number Config ends up with tells
    // which key it read. DeployingVersion differs from the app version 1.4.2, which keeps the
    // deploying version out of play by default.
    titleData_ = {{"ConfigVersion", "10"}, {"_DEPLOYING_ConfigVersion", "20"}, {"_STAGED_ConfigVersion", "30"},
                  {"DeployingVersion", "9.9.9"}, {"YoutubeStats", "{}"}};
    ConfigCalls& calls = Config::Calls();
    calls = {};
    calls.TitleData = [this] { return titleData_; };
    calls.ForceDebugConfigs = [this] { return tagged_; };
    calls.PullFromProd = [this] { return pullFromProd_; };
    calls.SetBackendConfigVersion = [this](int v) { backendVersion_ = v; };
    // The request is only recorded here, so a test can look at Config between the request and the
    // reply. There is one slot: a later request overwrites the earlier reply_.
    calls.GetConfigs = [this](const GetConfigsRequest& request, auto reply) {
      ++downloads_;
      requestedKeys_ = request.Keys;
      reply_ = reply;
    };
  }
  // The lambdas hold a pointer to this fixture while Config::Calls() outlives it, so they are
  // cleared before the fixture goes away. The preferences are closed while dir_ still exists.
  void TearDown() override {
    Config::Calls() = {};
    Engine::Device::SetDebugBuild(false);
    Engine::PlayerPrefs::Close();
    EngineTest::TearDown();
  }

  // Each call makes a separate component, while the preferences stay as they are. A second Config
  // in the same test therefore stands for the next start of the game.
  Config* NewConfig() { return Engine::SceneObject::Create("Config")->AddComponent<Config>(); }

  static std::map<std::string, std::string> AllTables() {
    std::map<std::string, std::string> t;
    for (const auto& key : TitleDataKeys()) t[key] = "[]";
    // These five tables are objects rather than lists, so their "[]" from the loop above is
    // replaced.
    for (const char* k : {"UpdateConfigs", "PrestigeDropRates", "BundleData", "Stores", "GameSettings"}) t[k] = "{}";
    t["Worlds"] = R"([{"Id":"main","ConfigId":"main"}])";
    t["ConfigVersion"] = "10";
    return t;
  }
  // Fills the cache the way a finished download would leave it: the version under its own key and
  // each table under its name.
  void CacheTables(int version, const std::map<std::string, std::string>& tables) {
    Engine::PlayerPrefs::SetInt("LatestConfigVersion", version);
    for (const auto& [k, v] : tables) Engine::PlayerPrefs::SetString(k, v);
  }

  TestSupport::TempDir dir_;
  std::map<std::string, std::string> titleData_;
  bool tagged_ = false;
  bool pullFromProd_ = false;
  // No title data in these tests yields -100, so the value shows when the backend was never told a
  // version.
  int backendVersion_ = -100;
  int downloads_ = 0;
  std::vector<std::string> requestedKeys_;
  std::function<void(const GetConfigsResponse&)> reply_;
};

TEST_F(ConfigStartupTest, VersionChoice) {
  struct Case {
    bool Debug;
    bool PullFromProd;
    bool Tagged;
    bool Deploying;
    int Version;
  };
  const Case cases[] = {
      {false, false, false, false, 10},  // live
      {false, false, false, true, 20},   // deploying
      {false, false, true, false, 30},   // tagged player: staged
      {false, false, true, true, 30},    // staged wins over deploying
      {true, false, false, false, 30},   // debug build: staged
      {true, true, false, false, 10},    // debug build reading production
      {true, true, false, true, 20},
      {true, true, true, false, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Debug << c.PullFromProd << c.Tagged << c.Deploying);
    Engine::Device::SetDebugBuild(c.Debug);
    pullFromProd_ = c.PullFromProd;
    tagged_ = c.Tagged;
    // The deploying version applies only when DeployingVersion equals the app version, 1.4.2;
    // 1.4.1 leaves it out.
    titleData_["DeployingVersion"] = c.Deploying ? "1.4.2" : "1.4.1";
    Config* config = NewConfig();
    config->Initialize();
    EXPECT_EQ(config->ConfigVersion, c.Version);
    EXPECT_EQ(backendVersion_, c.Version);
  }
}

TEST_F(ConfigStartupTest, FirstStartDownloadsAndCaches) {
  TestSupport::LogCapture log;
  Config* config = NewConfig();
  config->Initialize();
  EXPECT_EQ(downloads_, 1);
  EXPECT_EQ(requestedKeys_, TitleDataKeys());
  EXPECT_FALSE(config->Ready);
  // Calling an empty std::function throws, so the test stops here if no request was made.
  ASSERT_TRUE(reply_);
  reply_({AllTables()});
  EXPECT_TRUE(config->Ready);
  EXPECT_TRUE(config->ShouldReloadCatalog);
  EXPECT_EQ(config->Worlds.size(), 1u);
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("LatestConfigVersion"), 10);
  // Setting the values is not enough; they must also be saved, or the cache could be lost before
  // the next start.
  EXPECT_FALSE(Engine::PlayerPrefs::HasUnsavedChanges());
  EXPECT_TRUE(log.Contains("Loading config version 10"));

  // The next start with the same version comes from the cache.
  Config* again = NewConfig();
  again->Initialize();
  // The counter is not reset, so 1 still refers to the first start and the second added no
  // download.
  EXPECT_EQ(downloads_, 1);
  EXPECT_TRUE(again->Ready);
  EXPECT_FALSE(again->ShouldReloadCatalog);
  EXPECT_TRUE(log.Contains("Loaded cached configs"));
  EXPECT_EQ(again->Worlds.size(), 1u);
}

TEST_F(ConfigStartupTest, StaleOrIncompleteCacheDownloads) {
  struct Case {
    const char* Name;
    int CachedVersion;
    bool DropOne;
    const char* VersionText;
    bool Downloads;
  };
  // In the last two cases the cached version is 0 on purpose. If text that cannot be read were
  // taken as version 0, it would match the cache and the download would wrongly be skipped.
  const Case cases[] = {
      {"same version, complete", 10, false, "10", false},
      {"stale version", 9, false, "10", true},
      {"one table missing", 10, true, "10", true},
      {"version text unreadable", 0, false, "ten", true},
      {"version text missing", 0, false, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without this, a table stored by an earlier case would still be found in the case that drops
    // one.
    Engine::PlayerPrefs::DeleteAll();
    auto tables = AllTables();
    if (c.DropOne) tables.erase("SubRewards");
    CacheTables(c.CachedVersion, tables);
    if (c.VersionText)
      titleData_["ConfigVersion"] = c.VersionText;
    else
      titleData_.erase("ConfigVersion");
    downloads_ = 0;
    Config* config = NewConfig();
    config->Initialize();
    EXPECT_EQ(downloads_, c.Downloads ? 1 : 0);
    EXPECT_EQ(config->Ready, !c.Downloads);
    EXPECT_EQ(config->ShouldReloadCatalog, c.Downloads);
    if (c.Downloads) {
      reply_({AllTables()});
      EXPECT_TRUE(config->Ready);
      EXPECT_EQ(Engine::PlayerPrefs::HasKey("SubRewards"), true);
    }
  }
}

TEST_F(ConfigStartupTest, ReplyStoresExactlyTheTables) {
  TestSupport::LogCapture log;
  Config* config = NewConfig();
  config->Initialize();
  auto tables = AllTables();
  tables.erase("Events");
  tables["Catalog"] = "[]";  // not a table: must not replace the cached catalog
  Engine::PlayerPrefs::SetString("Catalog", "cached");
  // A reply with a table missing still makes Config ready; the gap is logged and only affects what
  // the cache counts as.
  reply_({tables});
  EXPECT_TRUE(config->Ready);
  EXPECT_TRUE(log.Contains("GetConfigs did not return the table Events"));
  EXPECT_TRUE(log.Contains("GetConfigs returned the unknown table Catalog"));
  EXPECT_EQ(Engine::PlayerPrefs::GetString("Catalog"), "cached");
  // The cache is incomplete, so the next start downloads again.
  NewConfig()->Initialize();
  EXPECT_EQ(downloads_, 2);
}

TEST_F(ConfigStartupTest, AReplyMissingATableKeepsTheCachedVersionSoTheOldTableIsNeverReadAsCurrent) {
  // Version 9 is cached, with its own Events table.
  auto old = AllTables();
  old["Events"] = R"([{"Id":"old-event"}])";
  CacheTables(9, old);
  Config* config = NewConfig();
  config->Initialize();
  ASSERT_EQ(downloads_, 1);
  auto tables = AllTables();
  tables.erase("Events");
  reply_({tables});
  // Version 9's Events still sits under its key. Were the number moved to 10 now, the cache would
  // look complete at the next start and the old table would pass for the new one.
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("LatestConfigVersion"), 9);
  // The next start does not take version 9's Events as version 10's: it downloads again.
  Config* next = NewConfig();
  next->Initialize();
  EXPECT_EQ(downloads_, 2);
  EXPECT_FALSE(next->Ready);
  reply_({AllTables()});
  EXPECT_EQ(Engine::PlayerPrefs::GetInt("LatestConfigVersion"), 10);
}

TEST_F(ConfigStartupTest, TheVersionHasNoConfigurationSuffixUntilItIsKnown) {
  Config* config = NewConfig();
  const std::string build = Engine::Device::BuildHash();
  // The build hash depends on the build, so the expected text is worked out from it. Without a
  // hash there must be no trailing space, and otherwise four characters of it are shown.
  EXPECT_EQ(config->Version(), build.empty() ? "1.4.2" : "1.4.2 " + build.substr(0, 4));
  config->GitHash = "a1b2c3d4";
  EXPECT_EQ(config->Version(), "1.4.2 a1b2");
}

TEST_F(ConfigStartupTest, VersionTextAndMainWorldBundles) {
  Config* config = NewConfig();
  config->GitHash = "a1b2c3d4";
  config->Initialize();
  reply_({AllTables()});
  // Once the version is chosen it joins the app version as a fourth number, in contrast to the
  // test above, where Initialize has not run.
  EXPECT_EQ(config->Version(), "1.4.2.10 a1b2");
  TestSupport::LogCapture log;
  // AllTables gives BundleData as "{}", so the lookup of the main world finds nothing; it has to
  // log and return null rather than throw.
  EXPECT_EQ(config->BundleData(), nullptr);  // no "main" world in the drop data
  EXPECT_TRUE(log.Contains("Error getting value from dictionary. Key: main"));
}

}  // namespace
