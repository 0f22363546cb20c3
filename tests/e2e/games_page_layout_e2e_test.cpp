// The games page and its frame in the booted game, read from what a frame
// draws: nothing floats over a room's controls at any scroll position, the
// prestige bar's count and "Level Up!" stand clear, the tickets have their
// own in-text icon, the goals' odd-count filler follows the missions, and a
// reward's currencies fly to their counters.
#include <gtest/gtest.h>

#include "core/economy.h"
#include "core/gacha.h"
#include "core/game_definitions.h"
#include "core/generators.h"
#include "engine/ui/rect_math.h"
#include "engine/ui/scroll_view.h"
#include "backend/save_game.h"
#include "core/prestige.h"
#include "meta/mission_ui.h"
#include "meta/missions.h"
#include "screens/prestige/prestige_details_window.h"
#include "presentation/effects/sprite_sprayer.h"
#include "screens/crate_reveal/confirm_purchase.h"
#include "screens/games/generators_panel.h"
#include "screens/overlays/ad_countdown.h"
#include "screens/window_manager.h"
#include "services/ads/ads_stand_in.h"
#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "screens/hud/bottom_bar.h"
#include "screens/hud/currency_spray.h"
#include "screens/hud/main_ui.h"
#include "screens/pages/panel.h"
#include "tests/e2e/prestige_steps.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/draw_order.h"

namespace {

using E2E::ScriptedPlayer;
using Scripts::UI::GeneratorsPanel;
using TestSupport::DrawnOver;

GeneratorsPanel* Games() { return Scripts::UI::Panel::FindPanel<GeneratorsPanel>(); }

// The comparisons are strict, so rectangles that only touch do not overlap: y from 0 to 10 against
// 10 to 20 fails at 10 < 10.
bool Overlap(const Engine::Rect& a, const Engine::Rect& b) {
  return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
}
// Walks up the parents starting with the object itself, so a button counts as within itself and so
// do its icon and label. A null object is within nothing.
bool Within(const Engine::SceneObject* o, const Engine::SceneObject* root) {
  for (; o; o = o->Parent())
    if (o == root) return true;
  return false;
}

// Each test gets a newly booted game on its own data folder, with the loading cover gone and
// windows closed. A failed ASSERT in SetUp keeps the test body from running, so the bodies use
// Games() without checking it.
class GamesPageLayoutE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(player.Start());
    player.Seconds(2.5);  // the loading cover goes
    ASSERT_NE(Games(), nullptr);
    ASSERT_TRUE(player.CloseWindows(5));
  }
  // Must stay declared before the player, whose initializer reads its path. Members are destroyed
  // in reverse order, so the folder also outlives the session.
  TestSupport::TempDir data;
  ScriptedPlayer player{data.Path()};
};

TEST_F(GamesPageLayoutE2ETest, TheFloatingButtonsAndArrowsNeverLieOverARoomsControlsAtAnyScroll) {
  Scripts::Economy::Instance()->SetBalance(Scripts::Economy::ActiveWorldCurrency(), 1e6);
  Scripts::UI::BottomBar* bar = Scripts::UI::BottomBar::Instance();
  ASSERT_TRUE(bar && bar->BatteryButton && bar->OfferwallButton);
  const Engine::SceneObject* floating[] = {bar->BatteryButton->GetSceneObject(), bar->OfferwallButton->GetSceneObject()};
  // Both ends and the middle of the scroll range are tried, since a button fixed on the screen
  // lies over different rooms at each.
  for (const float scroll : {0.f, 0.5f, 1.f}) {
    Games()->ScrollView->SetNormalizedPosition({0, scroll});
    player.Frames(2);
    for (const auto& gd : Games()->Displays) {
      for (const Engine::SceneObject* control :
           {gd->UpgradeButton->GetSceneObject(), gd->TapToRecordButton->GetSceneObject(),
            gd->UnlockButton->GetSceneObject(), gd->AutomateButton->GetSceneObject()}) {
        // A room does not show all four controls at once; hidden ones have nothing to cover, so
        // they are passed over.
        if (!control->ActiveInHierarchy()) continue;
        // Looks at each graphic drawn over the control and asks whether it belongs to a floating
        // button, so a badge or icon inside the button is caught as well as its face.
        for (const TestSupport::DrawnGraphic& g : DrawnOver(*control))
          for (const Engine::SceneObject* button : floating)
            EXPECT_FALSE(Within(g.Object, button))
                << g.Object->Name() << " of " << button->Name() << " (" << g.Bounds.y << " to " << g.Bounds.YMax()
                << ") over " << control->Name() << " of " << gd->Parent->Name() << " ("
                << TestSupport::DrawnBounds(*control).y << ") at " << scroll;
      }
    }
  }
  // The down arrow stands between the gift and the booster.
  const Engine::Rect arrow = Engine::RectMath::WorldBounds(*Games()->DownArrow->GetSceneObject());
  // Checked once, with the page left at the loop's last scroll position, 1.
  for (const Engine::SceneObject* button : floating)
    EXPECT_FALSE(Overlap(arrow, Engine::RectMath::WorldBounds(*button))) << button->Name();
}

TEST_F(GamesPageLayoutE2ETest, ThePrestigeBarsCountHidesTheNotchesAndLevelUpClearsTheBuyAmountSwitch) {
  Scripts::UI::MainUI* hud = Scripts::UI::MainUI::Instance();
  ASSERT_TRUE(hud && hud->MissionAmountText && hud->PrestigeButton && hud->TogglePurchaseAmount);
  ASSERT_FALSE(hud->Notches.empty());
  // Every notch under the count is drawn before the count's own backing.
  const Engine::SceneObject* count = hud->MissionAmountText->GetSceneObject();
  // The list is in drawing order, so a smaller index means drawn earlier and therefore underneath.
  const std::vector<TestSupport::DrawnGraphic> drawn = TestSupport::DrawnGraphics();
  // The list's size stands for "not found". The loop keeps the first graphic of the count's
  // object, its backing, and the ASSERT below must pass before drawn[backing] may be read.
  size_t backing = drawn.size();
  for (size_t i = 0; i < drawn.size(); ++i)
    if (drawn[i].Object == count && backing == drawn.size()) backing = i;
  ASSERT_LT(backing, drawn.size());
  // Being drawn later hides a notch only if the backing is nearly opaque.
  EXPECT_GT(drawn[backing].Alpha, 0.9f);
  // Counts the notches that really lie under the backing; without it the test would pass even if
  // none overlapped and no order was compared.
  int under = 0;
  for (size_t i = 0; i < drawn.size(); ++i)
    for (const auto& notch : hud->Notches)
      if (notch && drawn[i].Object == notch->GetSceneObject() && Overlap(drawn[i].Bounds, drawn[backing].Bounds)) {
        ++under;
        EXPECT_LT(i, backing);
      }
  EXPECT_GT(under, 0) << "the count sits over the bar's middle notch";

  // The button is switched on by hand, as the player has not earned a level up, and a frame runs
  // before the bounds are read.
  hud->PrestigeButton->GetSceneObject()->SetActive(true);
  player.Frames(1);
  EXPECT_FALSE(Overlap(Engine::RectMath::WorldBounds(*hud->PrestigeButton->GetSceneObject()),
                       Engine::RectMath::WorldBounds(*hud->TogglePurchaseAmount->GetSceneObject())));
}

TEST_F(GamesPageLayoutE2ETest, TicketsHaveTheirOwnInTextIconNotTheTimeMultipliersHourglass) {
  const auto tickets =
      Scripts::UI::GameDefinitions::Instance()->GetCurrencyDefinition(Scripts::Economy::ActiveWorldSecondaryCurrency());
  ASSERT_TRUE(tickets);
  // Tests the sprite text for the wrong icon; the next check makes sure the name it does use leads
  // to a real sprite.
  EXPECT_EQ(tickets->GetSpriteString().find("Hourglass"), std::string::npos) << tickets->GetSpriteString();
  EXPECT_NE(Engine::SpriteLibrary::FindSprite(tickets->InTextIconName), nullptr) << tickets->InTextIconName;
}

TEST_F(GamesPageLayoutE2ETest, TheGoalsOddCountFillerFollowsTheActiveMissions) {
  ASSERT_TRUE(Games()->OddMissions);
  Scripts::Missions* missions = Scripts::Missions::Instance();
  ASSERT_NE(missions, nullptr);
  // The expected value comes from the page's own rule, so this test proves that the filler follows
  // the mission count, not that the rule itself is right.
  EXPECT_EQ(Games()->OddMissions->ActiveSelf(), GeneratorsPanel::ShowsOddMissions(missions->ActiveMissions.size()));
  // An update with one goal fewer flips it.
  ASSERT_FALSE(missions->ActiveMissions.empty());
  // Changing the list notifies nobody, so the event is raised by hand to make the page look again.
  // With 3 goals at first, the second check is made for 2.
  missions->ActiveMissions.pop_back();
  missions->MissionsUpdated.Invoke();
  EXPECT_EQ(Games()->OddMissions->ActiveSelf(), GeneratorsPanel::ShowsOddMissions(missions->ActiveMissions.size()));
}

TEST_F(GamesPageLayoutE2ETest, QueuedCurrenciesFlyToTheirCounters) {
  using Scripts::UI::CurrencySpray::TargetFor;
  Scripts::UI::MainUI* hud = Scripts::UI::MainUI::Instance();
  Scripts::UI::BottomBar* bar = Scripts::UI::BottomBar::Instance();
  // Pairs each currency code with the HUD object that should react when its sprites arrive; "Card"
  // goes to the bottom bar, the others to the top of the HUD.
  const struct {
    std::string Code;
    const Engine::SceneObject* Reacting;
  } cases[] = {{Scripts::Economy::ActiveWorldCurrency(), hud->SoftCurrency.Parent.Get()},
               {Scripts::Economy::ActiveWorldSecondaryCurrency(), hud->SecondaryCurrency.Parent.Get()},
               {"HA", hud->HardCurrency.Parent.Get()},
               {"SU", hud->SubsButton->GetSceneObject()},
               {"Card", bar->ManagerButtonMiddle.Get()}};
  for (const auto& c : cases) {
    const auto target = TargetFor(c.Code);
    ASSERT_TRUE(target) << c.Code;
    EXPECT_EQ(target->Reacting, c.Reacting) << c.Code;
    EXPECT_TRUE(target->Sprite) << c.Code;
  }
  // An unknown code gives an empty target, not a fallback counter.
  EXPECT_FALSE(TargetFor("NoSuchCurrency"));

  // A crate's or a pack's currencies, queued with the reward service, fly.
  Scripts::SpriteSprayer* sprayer = Scripts::SpriteSprayer::Instance();
  ASSERT_NE(sprayer, nullptr);
  // Lets sprays left from the start of the game land first; the count of 2 below means something
  // only when it starts from 0.
  player.Seconds(2);
  ASSERT_EQ(sprayer->SpraysInFlight(), 0u);
  Scripts::Gacha::Instance()->QueueCurrencySpray("SU", 15, -1, "test", {0, 0});
  Scripts::Gacha::Instance()->QueueCurrencySpray("Card", 5, -1, "test", {0, 0});
  player.Frames(3);
  // One spray for each queued call, whatever its amount: 15 and 5 make 2, not 20.
  EXPECT_EQ(sprayer->SpraysInFlight(), 2u);
}

TEST_F(GamesPageLayoutE2ETest, TheVideoStandInNamesNoPlacementAndItsCloseButtonHasItsPicture) {
  auto* standIn = Orrindale::Ads::CurrentStandIn();
  ASSERT_NE(standIn, nullptr);
  // The placement's name goes in here, and the check below makes sure that it does not come out in
  // the text the player sees.
  standIn->ShowRewardedVideo("BatterySystem");
  player.Frames(2);
  auto* countdown = Engine::Scene::FindFirst<Scripts::UI::AdCountdown>(true);
  ASSERT_TRUE(countdown && countdown->CountdownText && countdown->CloseButton);
  EXPECT_EQ(countdown->CountdownText->GetText().find("BatterySystem"), std::string::npos)
      << countdown->CountdownText->GetText();
  const auto* face = countdown->CloseButton->GetSceneObject()->GetComponent<Engine::Image>();
  // The sprite must be set before it is compared; otherwise a missing picture on both sides would
  // compare equal.
  ASSERT_TRUE(face && face->SourceSprite);
  EXPECT_EQ(face->SourceSprite, Engine::SpriteLibrary::FindSprite("CloseButton"));
  standIn->CloseEarly();
}

TEST_F(GamesPageLayoutE2ETest, TheRewardsDialogShowsCardsWithTheCardsIcon) {
  auto* dialog = Scripts::UI::WindowManager::Instance()->GetWindow<ConfirmPurchase>();
  ASSERT_NE(dialog, nullptr);
  // Asserted first for the same reason: an unset icon would equal a sprite that the library failed
  // to find.
  ASSERT_TRUE(dialog->GenericCards);
  EXPECT_EQ(dialog->GenericCards, Engine::SpriteLibrary::FindSprite("Currency_Card"));
}

// Past the first level a world opens with its goals in view: once no window
// is open the house moves up from its rest to its top.
TEST(GamesPageOpeningE2E, ANewWorldPastTheFirstLevelOpensWithItsGoalsInView) {
  // The game starts twice on this folder: once to create a save, then again after the prestige
  // count in it has been raised to 1.
  TestSupport::TempDir data;
  E2E::Pointer() = Engine::Input::UseHeadless();
  ScriptedPlayer player(data.Path(), std::filesystem::path(std::getenv("VIDHOUSE_BUILD_DIR")) / "games-shots");
  ASSERT_TRUE(player.Start());
  player.Seconds(2.5);
  // A player past the first level, as the saved record says, starts the world again.
  Scripts::SaveGame::GlobalData->WorldIdToPrestigeCount["main"] = 1;
  ASSERT_TRUE(player.Restart());
  // Proves that the changed count survived the restart; at level 0 the rest would be testing a
  // different opening.
  ASSERT_EQ(Scripts::Prestige::Instance()->CurrentPrestige, 1);
  player.Seconds(2.5);
  ASSERT_TRUE(player.CloseWindows(10));
  // The house starts to move only once the windows are closed, so this second wait gives it time
  // to reach the top.
  player.Seconds(2.5);

  // Every goal row is drawn whole inside the house's viewport.
  const Engine::Rect view = Engine::RectMath::WorldBounds(*Games()->ScrollView->GetSceneObject());
  auto* goals = Scripts::UI::MissionUI::Instance();
  ASSERT_NE(goals, nullptr);
  int rows = 0;
  for (const auto& row : goals->Children) {
    // Rows without a mission or background show no goal and are not counted.
    if (!row.Mission || !row.BG) continue;
    ++rows;
    // One rectangle is what the frame really shows of the row, the other its full extent. The
    // first shows that the row is visible, the second that no part of it is cut off.
    const Engine::Rect drawn = TestSupport::DrawnBounds(*row.BG->GetSceneObject());
    const Engine::Rect whole = Engine::RectMath::WorldBounds(*row.BG->GetSceneObject());
    EXPECT_GT(drawn.height, 0) << row.Mission->Config.Id << " is in view";
    EXPECT_GE(whole.y, view.y);
    // One unit of slack at the upper edge: with the view ending at 100, a row ending at 100.8
    // passes and one at 101.5 fails.
    EXPECT_LE(whole.YMax(), view.YMax() + 1) << row.Mission->Config.Id << " is whole";
  }
  // With no rows the loop would check nothing, so at least one goal is required.
  EXPECT_GT(rows, 0);
  DocShot(player, "games-opening-goals");
}

}  // namespace
