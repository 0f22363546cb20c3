// The content download on the loading screen as the player sees it: the bar
// and its text follow the packages as they arrive, from "Loading 0.00 %" to
// "Done!", on a cold start and on a start that finds most of the download in
// its cache.
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/ui/text_label.h"
#include "game/game_app.h"
#include "screens/overlays/loading_screen.h"
#include "tests/e2e/game_harness.h"
#include "tests/e2e/picture_checks.h"

namespace {

namespace fs = std::filesystem;
using Scripts::UI::LoadingScreen;

struct Shown {
  std::string Text;    // the bar's text
  float Progress = 0;  // the loading screen's progress
  float Floor = 0;     // the floor that rises by itself
  float Fill = 0;      // the bar as drawn
};

// What the loading screen shows on each frame of a start, up to the main world;
// `onFrame` sees each frame's state as it is shown.
std::vector<Shown> WatchStart(E2E::GameSession& session, const std::function<void(const Shown&)>& onFrame = {}) {
  std::vector<Shown> frames;
  const bool reached = session.StepUntil([&] {
    if (LoadingScreen* screen = LoadingScreen::Instance()) {
      Shown s;
      if (auto* text = screen->GetSceneObject()->Find("ProgressBarFrame/ProgressText"))
        s.Text = text->GetComponent<Engine::TextLabel>()->GetText();
      s.Progress = screen->CurrentProgress;
      s.Floor = screen->MinProgress;
      if (Engine::SceneObject* bar = screen->LoadingProgressBar.Get()) s.Fill = bar->Rect.AnchorMax.x;
      frames.push_back(s);
      if (onFrame) onFrame(s);
    }
    return Vidhouse::GameApp::ReachedMainWorld();
  });
  EXPECT_TRUE(reached);
  return frames;
}

// Every text is a percentage matching the bar's progress on that frame, or
// "Done!" at 1; the progress never falls back; the first text is 0 % and the
// last "Done!"; and the download pulls the bar ahead of its own floor.
void ExpectTheBarFollowsTheDownload(const std::vector<Shown>& frames) {
  const std::regex percent(R"(Loading (\d{1,3}\.\d\d) %)");
  std::vector<std::string> texts;
  bool ahead = false;
  for (size_t i = 0; i < frames.size(); ++i) {
    const Shown& f = frames[i];
    SCOPED_TRACE(fmt::format("frame {}: \"{}\" at {}", i, f.Text, f.Progress));
    if (i > 0) {
      EXPECT_GE(f.Progress, frames[i - 1].Progress);
    }
    ahead = ahead || f.Fill > f.Floor + 0.05f;
    if (f.Text.empty()) continue;
    if (texts.empty() || texts.back() != f.Text) texts.push_back(f.Text);
    std::smatch m;
    if (f.Text == "Done!") {
      EXPECT_EQ(f.Progress, 1.f);
    } else if (std::regex_match(f.Text, m, percent)) {
      EXPECT_NEAR(std::stof(m[1].str()) / 100, f.Progress, 0.00006f);
    } else {
      ADD_FAILURE() << "not a progress text";
    }
  }
  ASSERT_GE(texts.size(), 2u) << "the bar's text never changed";
  EXPECT_EQ(texts.front(), "Loading 0.00 %");
  EXPECT_EQ(texts.back(), "Done!");
  EXPECT_TRUE(ahead) << "the bar only rose by itself";
}

TEST(LoadingProgress, TheBarAndItsTextFollowTheDownloadThenThePartTheCacheLacks) {
  TestSupport::TempDir data;
  {
    E2E::GameSession session(data.Path());
    ExpectTheBarFollowsTheDownload(WatchStart(session));
  }
  // The next start finds every package but one in its cache: they count at
  // once, and the bar shows that share while the last one downloads.
  const fs::path cache = data.Path() / "content-cache";
  size_t packages = 0;
  for (const auto& entry : fs::directory_iterator(cache)) packages += entry.is_directory();
  ASSERT_GE(packages, 2u);
  fs::remove_all(cache / "main-world");
  const std::string share = fmt::format("Loading {:.2f} %", 100.0 * static_cast<double>(packages - 1) / packages);
  E2E::GameSession session(data.Path());
  bool pictured = false;
  const std::vector<Shown> frames = WatchStart(session, [&](const Shown& shown) {
    if (pictured || shown.Text != share) return;
    pictured = true;
    // A local download is over before the intro splash has faded; the picture
    // shows the bar as a player on a slower line sees it, the splash gone.
    LoadingScreen* splash = LoadingScreen::Instance();
    if (splash->LogoScreen) splash->LogoScreen->GetSceneObject()->SetActive(false);
    // The build's hash and the account's id change from run to run; the
    // picture shows fixed ones in their place.
    LoadingScreen* screen = LoadingScreen::Instance();
    if (screen->Version) screen->Version->SetText("Version: 1.0.0 7ae4");
    screen->SetPlayerId("12D96B33DB9F029D");
    EXPECT_TRUE(E2E::Shown(screen->LoadingProgressBar.Get()));
    E2E::SaveDocPicture("loading-download");
  });
  ExpectTheBarFollowsTheDownload(frames);
  EXPECT_TRUE(pictured);
  bool shown = false;
  for (const Shown& f : frames) shown = shown || f.Text == share;
  EXPECT_TRUE(shown) << "never showed " << share;
}

}  // namespace
