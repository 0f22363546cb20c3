// The games page as the player sees it: where the house opens, what is drawn
// over a room's controls, and how buy buttons look when they can or cannot
// be paid. Layout checks read the frame's draw order (tests/support/draw_order.h).
#include <cmath>

#include <gtest/gtest.h>

#include "core/prestige.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_math.h"
#include "screens/games/automate_window.h"
#include "screens/games/generators_panel.h"
#include "screens/window_manager.h"
#include "tests/screens/games_page_fixture.h"
#include "tests/support/draw_order.h"

namespace ScreensTests {
namespace {

using Scripts::UI::GeneratorDisplay;
using Scripts::UI::GeneratorsPanel;
using TestSupport::Describe;
using TestSupport::DrawnOver;

class GamesPageLayoutTest : public ProductionTest::GamesPageWorld {
 protected:
  // Rooms are named gen_0, gen_1 and so on, in slot order. The prestige is put in the scene before
  // the page is built, so it already stands when Initialize runs.
  GeneratorsPanel& Open(int rooms, int prestige = 0) {
    std::vector<ProductionTest::GeneratorSpec> specs;
    for (int i = 0; i < rooms; ++i) specs.push_back({"gen_" + std::to_string(i)});
    Engine::SceneObject::Create("PrestigeService")->AddComponent<Scripts::Prestige>()->CurrentPrestige = prestige;
    return OpenPage(specs);
  }
  float ContentY() const { return panel->Content->Rect.AnchoredPosition.y; }
};

// The parameter is the player's prestige count.
class GamesPageOpeningTest : public GamesPageLayoutTest, public ::testing::WithParamInterface<int> {};

TEST_P(GamesPageOpeningTest, TheHouseRestsAtTheBottomAndPastPrestigeZeroOpensAtTheGoals) {
  const int prestige = GetParam();
  Open(4, prestige);
  Update();
  const float rest = ContentY();
  ASSERT_GT(rest, 0) << "the house rests scrolled toward the bottom";
  // The scroll runs 0.5 s to y = -611, past the top ...
  float lowest = rest;
  // Samples for 0.6 s, a little more than the scroll lasts, and keeps the lowest position of all
  // frames. The house leaves -611 again as it settles, so a single reading at the end could miss
  // it.
  for (int i = 0; i < static_cast<int>(0.6f / FrameTime); ++i) {
    Update();
    lowest = std::min(lowest, ContentY());
  }
  // ... and the scroll view's pull settles the house at its top.
  Update(static_cast<int>(3 / FrameTime));
  if (prestige == 0) {
    // Compared exactly: with prestige 0 no scroll runs, so the house must not have moved at all.
    EXPECT_EQ(ContentY(), rest);
  } else {
    EXPECT_NEAR(lowest, -611, 1);
    EXPECT_NEAR(ContentY(), 0, 1) << "the top of the house, the goals' band, is in view";
  }
}

INSTANTIATE_TEST_SUITE_P(Prestige, GamesPageOpeningTest, ::testing::Values(0, 1, 5));

TEST_F(GamesPageLayoutTest, TheOpeningScrollWaitsForTheWindowsToClose) {
  // Prestige 1, so an opening scroll is due and the open window is what holds it back.
  Open(4, 1);
  // A window of the world stands open: the house keeps still until it closes.
  auto* windows = Engine::SceneObject::Create("Windows", canvas)->AddComponent<Scripts::UI::WindowManager>();
  Scripts::UI::AutomateWindow* window = Scripts::UI::AutomateWindow::Build(windows->GetSceneObject());
  // The window is registered and marked open by hand, which is all AnyWindowOpen needs; no opening
  // animation is involved.
  windows->Windows.emplace_back(window);
  window->IsOpen = true;
  ASSERT_TRUE(windows->AnyWindowOpen());
  Update();
  const float rest = ContentY();
  // Two seconds is four times the length of the scroll, so a page that ignored the window would
  // have moved by now.
  Update(static_cast<int>(2 / FrameTime));
  EXPECT_EQ(ContentY(), rest);
  window->IsOpen = false;
  Update(static_cast<int>(4 / FrameTime));
  EXPECT_NEAR(ContentY(), 0, 1);
}

// Zero is the special case: it is even, yet the object shows.
TEST_F(GamesPageLayoutTest, OddMissionsShowsForAnOddCountOrNone) {
  const struct {
    size_t Missions;
    bool Shown;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, true}, {4, false}};
  for (const auto& c : cases) EXPECT_EQ(GeneratorsPanel::ShowsOddMissions(c.Missions), c.Shown) << c.Missions;

  // The page follows every update of the missions it is given.
  std::function<void(size_t)> update;
  // The hook must be in place before Open, as the page subscribes while it is built. It stores the
  // page's callback, reports 2 missions at once, and returns the unsubscribe function, which
  // empties `update`; that is how the end of the test sees the clean-up.
  GeneratorsPanel::Calls().WatchActiveMissions = [&](std::function<void(size_t)> onUpdate) {
    update = std::move(onUpdate);
    update(2);
    return std::function<void()>([&] { update = {}; });
  };
  Open(1);
  ASSERT_TRUE(panel->OddMissions);
  EXPECT_FALSE(panel->OddMissions->ActiveSelf());
  update(3);
  EXPECT_TRUE(panel->OddMissions->ActiveSelf());
  update(0);
  EXPECT_TRUE(panel->OddMissions->ActiveSelf());
  update(2);
  EXPECT_FALSE(panel->OddMissions->ActiveSelf());
  panel->CleanUp();
  EXPECT_FALSE(update) << "the clean-up unsubscribes";
  // The hook belongs to the class and not to this panel, and it captures the local `update` by
  // reference, so it is cleared before that variable goes out of scope.
  GeneratorsPanel::Calls().WatchActiveMissions = {};
}

TEST_F(GamesPageLayoutTest, NothingIsDrawnOverTheRecordPromptTheGamesPictureOrTheStatusWords) {
  Open(1);
  Slot(0).SaveData->Level = 1;
  Update(3);
  GeneratorDisplay& gd = Room(0);
  ASSERT_TRUE(gd.RecordOn);
  auto over = DrawnOver(*gd.CurrentComputer.RecordButton->GetSceneObject());
  EXPECT_TRUE(over.empty()) << Describe(over);
  over = DrawnOver(*gd.Game->GetSceneObject());
  EXPECT_TRUE(over.empty()) << Describe(over);

  // A running cycle: a figure walking past the status stays behind its words,
  // which stand on their own backing.
  Own(Scripts::ItemType::Manager, "walker", "gen_0", 1);
  // Stands in for a walking manager at a fixed spot across the status words, so the overlap does
  // not depend on where an animation has got to.
  Engine::SceneObject* figure = Engine::SceneObject::Create("Walker", gd.Figures.Get());
  figure->Rect.AnchorMin = figure->Rect.AnchorMax = {0, 0};
  figure->Rect.AnchoredPosition = {200, 130};
  figure->Rect.SizeDelta = {120, 170};
  figure->AddComponent<Engine::Image>();
  panel->RecordTapped(gd);
  Update(2);
  ASSERT_EQ(gd.ProgressState->GetText(), "Creating Video");
  over = DrawnOver(*gd.ProgressState->GetSceneObject());
  EXPECT_TRUE(over.empty()) << Describe(over);
  const Engine::Rect words = TestSupport::DrawnBounds(*gd.ProgressState->GetSceneObject());
  const Engine::Rect backing = TestSupport::DrawnBounds(*gd.ProgressStateBackground->GetSceneObject());
  EXPECT_GT(gd.ProgressStateBackground->GetAlpha(), 0.9f);
  // Two points on the middle line of the words are tested, 60 units in from the left and the
  // centre, rather than their whole bounds.
  EXPECT_TRUE(backing.Contains({words.x + 60, words.Center().y}) && backing.Contains({words.Center().x, words.Center().y}));
  // Checks the overlap from the figure's side. Without it the test would also pass if the figure
  // stood elsewhere and never met the words.
  bool figureUnderWords = false;
  for (const auto& g : DrawnOver(*figure)) figureUnderWords |= g.Object == gd.ProgressStateBackground->GetSceneObject();
  EXPECT_TRUE(figureUnderWords) << "the backing is drawn over the figure";

  // Idle again: the backing clears, so the record prompt is whole.
  Slot(0).SaveData->Clicked = false;
  // The cycle is ended by writing the save data, not by waiting for it; the next frames must bring
  // the room back to idle from that alone.
  Slot(0).SaveData->ProductionProgress = 0;
  Update(3);
  EXPECT_EQ(gd.ProgressStateBackground->GetAlpha(), 0.f);
  over = DrawnOver(*gd.CurrentComputer.RecordButton->GetSceneObject());
  EXPECT_TRUE(over.empty()) << Describe(over);
}

TEST_F(GamesPageLayoutTest, BuyAndUnlockButtonsLookUnaffordableUntilTheBalanceCoversThePrice) {
  Open(2);
  Slot(0).SaveData->Level = 1;
  // A button's look is its sprite and colour together, so a change in either counts as a different
  // look.
  auto face = [](const Engine::Handle<Scripts::Orrindale::OrrButton>& b) {
    const auto* image = b->GetSceneObject()->GetComponent<Engine::Image>();
    return std::make_pair(image->SourceSprite, image->GetColor());
  };
  // The affordable looks are recorded first and serve as the reference for both later steps.
  SetViews(1e9);
  Update(2);
  const auto upgradeAffordable = face(Room(0).UpgradeButton);
  const auto unlockAffordable = face(Room(1).UnlockButton);
  EXPECT_TRUE(Room(0).UpgradeButton->Interactable);

  SetViews(0);
  Update(2);
  EXPECT_FALSE(Room(0).UpgradeButton->Interactable);
  EXPECT_NE(face(Room(0).UpgradeButton), upgradeAffordable);
  EXPECT_NE(face(Room(1).UnlockButton), unlockAffordable);
  // Across the two buttons only the colour has to agree; their sprites are not compared.
  EXPECT_EQ(face(Room(0).UpgradeButton).second, face(Room(1).UnlockButton).second) << "one unaffordable look";

  // Paying power returns, and the looks must return exactly, so the unaffordable state leaves
  // nothing behind on the button.
  SetViews(1e9);
  Update(2);
  EXPECT_EQ(face(Room(0).UpgradeButton), upgradeAffordable);
  EXPECT_EQ(face(Room(1).UnlockButton), unlockAffordable);
}

// WCAG contrast of two opaque colours.
double Contrast(Engine::Color a, Engine::Color b) {
  auto channel = [](float c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  // The weights add up to 1, so white has luminance 1 and black 0, which gives the largest
  // contrast: 1.05 / 0.05 = 21.
  auto luminance = [&](Engine::Color c) { return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b); };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(GamesPageLayoutTest, TheHireWindowsYellowRequirementLineStandsOnADarkBacking) {
  Open(1);
  Scripts::UI::AutomateWindow* window = Scripts::UI::AutomateWindow::Build(canvas);
  window->GetSceneObject()->SetActive(true);
  window->ClarityText->SetText("<color=#FAE53C>Ava is Level 2!\nYou can hire this editor.");
  // The last opaque graphic under the line is what the yellow is read on.
  const Engine::Rect line = TestSupport::DrawnBounds(*window->ClarityText->GetSceneObject());
  // White is the failing start value: the yellow has a luminance of about 0.77, so its contrast
  // with white is only about 1.05 / 0.82 = 1.3. If no opaque image lies under the line, the test
  // fails.
  Engine::Color behind = Engine::Color::White();
  for (const auto& g : TestSupport::DrawnGraphics()) {
    // Graphics come in draw order, so those after the line lie above it and do not count. Of those
    // before it, the last match wins.
    if (g.Object == window->ClarityText->GetSceneObject()) break;
    const auto* image = g.Object->GetComponent<Engine::Image>();
    if (image && g.Alpha > 0.9f && g.Bounds.Contains(line.Center())) behind = image->GetColor();
  }
  // The colour repeats the tag in the text above, so the two must change together. 4.5 is the WCAG
  // AA minimum for normal text.
  EXPECT_GE(Contrast(Engine::Color(0xFA / 255.f, 0xE5 / 255.f, 0x3C / 255.f, 1), behind), 4.5);
}

}  // namespace
}  // namespace ScreensTests
