// The loading screen's texts as the player sees them on a cold start: the
// player id once prefixed, a version without a configuration suffix before
// the configuration is known (and with the build's commit), and one readable
// timing report, at the debug level, whose every step is a duration in
// seconds or milliseconds (not a date, not blank). At the default level a
// start-up prints a handful of lines a player can use, not the steps.
#include <gtest/gtest.h>

#include "backend/config/config.h"
#include "backend/login/backend_login.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/ui/text_label.h"
#include "screens/overlays/loading_screen.h"
#include "tests/e2e/game_harness.h"

namespace {

TEST(LoadingTexts, ThePlayerSeesOnePrefixAVersionWithoutAnUnknownSuffixAndDurations) {
  TestSupport::TempDir data;
  TestSupport::LogCapture log;
  E2E::GameSession session(data.Path());
  ASSERT_TRUE(session.ReachMainWorld());
  auto* screen = Scripts::UI::LoadingScreen::Instance();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->PlayerId && screen->Version);
  const std::string playerId = Backend::BackendClient::CurrentSession().PlayerId;
  ASSERT_FALSE(playerId.empty());
  EXPECT_EQ(screen->PlayerId->GetText(), "ID: " + playerId);

  const std::string version = screen->Version->GetText();
  EXPECT_EQ(version.find(".-1"), std::string::npos) << version;
  EXPECT_EQ(version.rfind("Version: " + Engine::Device::AppVersion(), 0), 0u) << version;
  if (!Engine::Device::BuildHash().empty()) {
    EXPECT_NE(version.find(Engine::Device::BuildHash().substr(0, 4)), std::string::npos) << version;
    EXPECT_EQ(Scripts::Configs::Config::Instance()->GitHash, Engine::Device::BuildHash());
  }

  size_t reports = 0;
  for (const auto& line : log.Lines()) {
    if (!line.Text.starts_with("Initialization Timings:")) continue;
    ++reports;
    EXPECT_EQ(line.Text.find("<b>"), std::string::npos);
    for (const char* step : {"Loading World...", "Fetching Vidlings...", "Loading..."}) {
      const size_t at = line.Text.find(std::string("\n  ") + step + "    --  ");
      ASSERT_NE(at, std::string::npos) << step << " missing from\n" << line.Text;
      const size_t end = line.Text.find('\n', at + 1);
      const std::string entry = line.Text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      EXPECT_EQ(entry.substr(entry.find("--")).find('d'), std::string::npos) << "a start stamp shown as days: " << entry;
      const std::string duration = entry.substr(entry.find("--  ") + 4);
      EXPECT_FALSE(duration.empty()) << "a step without its duration: " << entry;
      EXPECT_TRUE(duration.ends_with("ms") || duration.ends_with("s")) << entry;
    }
    EXPECT_EQ(line.Level, Engine::LogLevel::Debug) << "the steps one by one are for the developer";
  }
  EXPECT_EQ(reports, 1u);

  std::string shown;
  size_t shownLines = 0;
  bool loadedIn = false;
  for (const auto& line : log.Lines()) {
    if (line.Level == Engine::LogLevel::Debug) continue;
    ++shownLines;
    shown += "\n" + line.Text;
    loadedIn = loadedIn || line.Text.starts_with("Loaded in ");
  }
  EXPECT_TRUE(loadedIn) << shown;
  EXPECT_LE(shownLines, 6u) << "lines at the default level:" << shown;
}

}  // namespace
