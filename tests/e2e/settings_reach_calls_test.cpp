// The game's settings as the backend calls see them, through the game's own
// wiring: the catalog version and play-stream flag go out as set, and a
// settings request the server refuses stops start-up with its pop-up instead
// of waiting behind the loading text.
#include <gtest/gtest.h>

#include "backend/call_layer/backend_wrappers.h"
#include "backend/call_layer/call_layer_hooks.h"
#include "backend/game_settings.h"
#include "tests/e2e/game_harness.h"

namespace {

using Vidhouse::GameApp;

TEST(SettingsReachCalls, TheCatalogVersionAndPlayStreamFlagGoOutAsSet) {
  TestSupport::TempDir data;
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  auto* settings = Scripts::GameSettings::Instance();
  ASSERT_NE(settings, nullptr);
  for (const auto& [catalog, playStream] : {std::pair{"catalog-9", true}, std::pair{"catalog-2", false}}) {
    SCOPED_TRACE(catalog);
    settings->settings.MainCatalogVersion = catalog;
    settings->settings.GeneratePlayStreamEvent = playStream;
    const Backend::CallLayerSettings seen = Backend::Hooks().Settings();
    EXPECT_EQ(seen.MainCatalogVersion, catalog);
    EXPECT_EQ(seen.GeneratePlayStreamEvent, playStream);
    Backend::DefaultParameters parameters;
    Backend::BackendWrappers::Instance()->LoadDefaultParamters(parameters);
    EXPECT_EQ(parameters.MainCatalogVersion, catalog);
  }
}

TEST(SettingsReachCalls, ARefusedSettingsRequestShowsTheServerIssuePopUp) {
  TestSupport::TempDir data;
  E2E::ConfigCopy config;
  config.EditTable("GameSettings", [](nlohmann::json& t) { t = nlohmann::json::array(); });
  Vidhouse::GameOptions options;
  options.ConfigDir = config.Path() / "config";
  E2E::GameSession session(data.Path(), options);
  ASSERT_TRUE(session.StepUntil([] { return !GameApp::LastPopUpCause().empty(); }, 2400));
  EXPECT_EQ(GameApp::LastPopUpCause(), "game-settings-failed");
  EXPECT_FALSE(GameApp::ReachedMainWorld());
}

}  // namespace
