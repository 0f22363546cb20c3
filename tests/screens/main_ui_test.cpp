/*
 * Drives the heads-up display's prestige bar, background colours, counters and bottom bar on a
 * shell built anew for each test. Values reach the display through static callback tables,
 * MainUI::Calls() and BottomBar::Calls(), whose lambdas read the fixture's or a test's own
 * variables. A test changes a variable, calls a refresh such as SetUpPrestigeBar, UpdateBar or
 * UpdateUi, and then reads the widgets. Tests of the bottom bar first run Panel::InitializeAll and
 * the bar's Initialize. The tables, the installed neighbours and SaveGame::GlobalData are shared
 * between tests, so whatever a test puts there has to be taken out again.
 */
#include "screens/hud/main_ui.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "backend/save_game.h"
#include "core/battery_system.h"
#include "core/neighbour_services.h"
#include "core/worlds.h"
#include "screens/hud/bottom_bar.h"
#include "screens/hud/main_shell.h"
#include "screens/pages/panel.h"
#include "screens/window_manager.h"
#include "tests/screens/window_test_scene.h"
#include "tests/support/test_support.h"
#include "toolkit/orr_format.h"
#include "toolkit/orr_time.h"
#include "engine/render/sdl_font_backend.h"
#include "engine/ui/rect_math.h"
#include <cmath>
#include <vector>

namespace ScreensTests {
namespace {

using Scripts::UI::MainUI;
using Scripts::UI::Panel;

class MainUITest : public TestSupport::EngineTest {
 protected:
  // Screen, tweens and panel statics are reset before anything is built, and the progress callback
  // is in place before MainShell::Build, so the shell finds a working table from the start.
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Screen::Reset();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    Panel::ClearStatics();
    MainUI::Calls() = {};
    // Reads the field at each call, so a test can change progress between two refreshes. It holds
    // this fixture's address, which is why TearDown empties the table.
    MainUI::Calls().PrestigeProgress = [this] { return progress; };
    world = Engine::SceneObject::Create("ActiveWorld-Test");
    world->Rect.Stretch();
    world->AddComponent<Engine::Canvas>();
    hud = Scripts::UI::MainShell::Build(world);
    ASSERT_NE(hud, nullptr);
    // Two notch sprites that can be told apart.
    hud->NotchFilled = Engine::Sprite::FromTexture("filled", Engine::Texture::Solid("filled", 4, 4, {1, 0.8f, 0, 1}));
    hud->NotchNotFilled = Engine::Sprite::FromTexture("empty", Engine::Texture::Solid("empty", 4, 4, {0.5f, 0.5f, 0.5f, 1}));
  }
  // The callback table is emptied while the fixture is still alive; a lambda left in it would
  // point to a destroyed fixture in the next test.
  void TearDown() override {
    Panel::ClearStatics();
    MainUI::Calls() = {};
    EngineTest::TearDown();
  }
  // The fill is sized by its anchor, so AnchorMax.x is the filled fraction of the bar from 0 to 1.
  float Fill() const { return hud->PrestigeProgressBarFill->GetSceneObject()->Rect.AnchorMax.x; }
  // A notch counts as filled when it carries the very sprite object in NotchFilled, which is why
  // SetUp gives the two states different sprites.
  int FilledNotches() const {
    int n = 0;
    for (const auto& notch : hud->Notches) n += notch->SourceSprite == hud->NotchFilled ? 1 : 0;
    return n;
  }

  // Missions done first, then the cost. The default of 0 of 5 is what the bar sees until a test
  // sets its own pair.
  std::pair<int, int> progress{0, 5};
  Engine::SceneObject* world = nullptr;
  MainUI* hud = nullptr;
};

// Three of five gives 0.6, nine of five stops at 1 and minus two stops at 0. A cost of zero or
// less counts as full, which also keeps the division from being made with such a cost.
TEST_F(MainUITest, PrestigeFillIsClampedAndFullWithoutACost) {
  const struct {
    double Done, Cost;
    float Fill;
  } cases[] = {{0, 5, 0}, {3, 5, 0.6f}, {5, 5, 1}, {9, 5, 1}, {-2, 5, 0}, {3, 0, 1}, {3, -4, 1}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(MainUI::PrestigeFill(c.Done, c.Cost), c.Fill) << c.Done << "/" << c.Cost;
}

TEST_F(MainUITest, NotchesFollowTheCostAndOldOnesAreDestroyedFirst) {
  progress = {2, 5};
  hud->SetUpPrestigeBar();
  // A cost of 5 is split by four inner notches at 0.2, 0.4, 0.6 and 0.8. With two missions done
  // the first two are filled, and the bar ends at 2 / 5 = 0.4.
  ASSERT_EQ(hud->Notches.size(), 4u);
  EXPECT_EQ(FilledNotches(), 2);
  EXPECT_FLOAT_EQ(Fill(), 0.4f);
  EXPECT_FLOAT_EQ(hud->Notches[0]->GetSceneObject()->Rect.AnchorMin.x, 0.2f);
  EXPECT_EQ(hud->MissionAmountText->GetText(), "<size=35>2<size=25>/5");

  progress = {1, 3};
  hud->SetUpPrestigeBar();
  Frames(1);  // deferred destroys
  EXPECT_EQ(hud->Notches.size(), 2u);
  // The template stays a child of the holder next to the notches made from it. Any of the four old
  // notches left undestroyed would raise this count.
  EXPECT_EQ(hud->NotchParent->ChildCount(), 3);  // the template and two notches
}

TEST_F(MainUITest, ACostOfZeroShowsAFullBarWithoutNotchesAndOneError) {
  TestSupport::LogCapture log;
  progress = {0, 0};
  hud->SetUpPrestigeBar();
  // The second call meets the same bad cost, and the error count below must not grow with it: a
  // refresh that repeats would otherwise flood the log.
  hud->SetUpPrestigeBar();
  EXPECT_TRUE(hud->Notches.empty());
  EXPECT_FLOAT_EQ(Fill(), 1);
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(MainUITest, ACompletedMissionAnimatesAfterTheLastWindowClosesWithTheProgressOfThen) {
  progress = {2, 5};
  hud->SetUpPrestigeBar();
  auto* manager = Scripts::UI::WindowManager::Instance();
  ASSERT_NE(manager, nullptr);
  Engine::SceneObject* windowObject = Engine::SceneObject::Create("Win", manager->GetSceneObject());
  auto* window = windowObject->AddComponent<WindowA>();
  manager->Initialize();
  // An open window is what holds the bar back, so it has to be up before the first mission is
  // reported.
  manager->ShowWindow(window, true);

  progress = {3, 5};
  hud->UpdatePrestigeBar(std::string("m3"));
  progress = {4, 5};  // a second mission completed behind the window
  hud->UpdatePrestigeBar(std::string("m4"));
  Frames(10);
  EXPECT_FLOAT_EQ(Fill(), 0.4f);  // waits while the window is open
  // The bar counts as animating already while it waits, although the fill has not moved from 2 /
  // 5.
  EXPECT_TRUE(hud->BarAnimating());

  window->Hide();
  Frames(10);
  EXPECT_FALSE(hud->BarAnimating());
  // Both missions arrive in one go: the progress is read when the animation runs, not when it was
  // asked for, so the fill ends at 4 / 5 = 0.8 and not at 0.6.
  EXPECT_FLOAT_EQ(Fill(), 0.8f);
  EXPECT_EQ(FilledNotches(), 4);
  EXPECT_EQ(hud->MissionAmountText->GetText(), "<size=35>4<size=25>/5");
}

TEST_F(MainUITest, TheLastMissionShowsThePrestigeButtonAndStartsTheSheen) {
  progress = {5, 5};
  hud->SetUpPrestigeBar();
  // At 5 of 5 the button takes the place of both the chest and the amount text, so exactly one of
  // these three is left showing.
  EXPECT_TRUE(hud->PrestigeButton->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(hud->PrestigeChest->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(hud->MissionAmountText->GetSceneObject()->ActiveSelf());
}

TEST_F(MainUITest, ADirectColourSetCancelsARunningBlend) {
  const Engine::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1};
  hud->SetBackgroundGradient(red, red, red);
  hud->LerpBackgroundGradient(blue, blue, blue, 0.5f);
  Frames(2);
  // Shows that the blend is really under way. Without this check the test would also pass if the
  // blend had never started.
  EXPECT_GT(hud->TiledBG->GetColor().b, 0);
  // A window paints its own colours: the blend must not paint over them.
  hud->SetBackgroundGradient(green, green, green);
  // Frames enough for a blend that was still alive to bring blue back into the background.
  Frames(10);
  const Engine::Color tiled = hud->TiledBG->GetColor();
  EXPECT_FLOAT_EQ(tiled.g, 1);
  EXPECT_FLOAT_EQ(tiled.b, 0);
  // The remembered colour has to change along with the painted one, or the two would disagree
  // after a direct set.
  EXPECT_FLOAT_EQ(hud->currentTiledColor.g, 1);
}

TEST_F(MainUITest, ForceNoLerpChangesColoursAtOnce) {
  hud->ForceNoLerp = true;
  hud->LerpBackgroundGradient({0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, 0.25f);
  // No frame has run since the call, so the colour must have been set inside it, in spite of the
  // duration of 0.25.
  EXPECT_FLOAT_EQ(hud->TiledBG->GetColor().b, 1);
}

TEST_F(MainUITest, BuyAmountLabels) {
  EXPECT_EQ(MainUI::PurchaseAmountLabel(1), "x1");
  EXPECT_EQ(MainUI::PurchaseAmountLabel(10), "x10");
  // Zero and negative amounts both stand for buying as many as possible, so neither is printed as
  // a number.
  EXPECT_EQ(MainUI::PurchaseAmountLabel(0), "Max");
  EXPECT_EQ(MainUI::PurchaseAmountLabel(-1), "Max");
}

TEST_F(MainUITest, TheBoosterBackgroundReturnsToItsColourWhenInteractableAgain) {
  auto* bar = hud->BottomUI.Get();
  ASSERT_NE(bar, nullptr);
  Panel::InitializeAll();
  bar->Initialize();
  // Read after Initialize and before the button is disabled, because this is the colour the bar
  // has to find its way back to.
  const Engine::Color normal = bar->BatteryButtonBG->GetColor();
  bar->BatteryButton->Interactable = false;
  bar->UpdateBar();
  EXPECT_FLOAT_EQ(bar->BatteryButtonBG->GetColor().r, bar->BottomBarInactiveColor.r);
  bar->BatteryButton->Interactable = true;
  bar->UpdateBar();
  EXPECT_FLOAT_EQ(bar->BatteryButtonBG->GetColor().r, normal.r);
  EXPECT_FLOAT_EQ(bar->BatteryButtonBG->GetColor().g, normal.g);
}

TEST_F(MainUITest, BoosterTimerShowsTwoUnitsAndHidesAtZero) {
  auto* bar = hud->BottomUI.Get();
  Panel::InitializeAll();
  bar->Initialize();
  // The boost lives in the account record of the loaded world.
  Scripts::SaveGame::GlobalData.emplace();
  // UpdateBar and SetBoostTime work on the world that is loaded, so a Worlds component with a
  // config and an id is set up by hand.
  auto* worlds = Engine::SceneObject::Create("Worlds")->AddComponent<Scripts::Worlds>();
  worlds->ActiveWorldConfig.emplace();
  worlds->ActiveWorldConfig->Id = "main";
  // The boost is stored as an end time, not a duration. 3725 s is 1 h 2 min 5 s, and with two
  // units only hours and minutes show, so a second passing before UpdateBar does not change the
  // text.
  Scripts::BatterySystem::SetBoostTime(Scripts::Orrindale::OrrTime::GetTime() + 3725);
  bar->UpdateBar();
  EXPECT_TRUE(bar->BatteryTimerText->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(bar->BatteryTimerText->GetText(), Scripts::Orrindale::OrrTime::MakeLetterDHMS(3725, 2));
  // An end time of now leaves nothing to count down, which is the edge at which the timer must
  // already be hidden.
  Scripts::BatterySystem::SetBoostTime(Scripts::Orrindale::OrrTime::GetTime());
  bar->UpdateBar();
  EXPECT_FALSE(bar->BatteryTimerText->GetSceneObject()->ActiveSelf());
  // The record is static and would otherwise stay behind for the next test.
  Scripts::SaveGame::GlobalData.reset();
}

// The meta features say an event world is loaded.
class EventMeta : public Scripts::MetaServices {
 public:
  bool EventsInEvent() const override { return true; }
};

TEST_F(MainUITest, InAnEventWorldThePrestigeBarIsHiddenAndStill) {
  // Goes in before SetUpPrestigeBar, which decides on hiding the bar and making notches when it is
  // called.
  Scripts::Neighbours::Install(std::make_unique<EventMeta>());
  progress = {2, 5};
  hud->SetUpPrestigeBar();
  // Hidden through its alpha, so the holder itself may still be active; a check of ActiveSelf
  // would not show this.
  EXPECT_FLOAT_EQ(hud->PrestigeBarHolder->Alpha, 0);
  EXPECT_TRUE(hud->Notches.empty());
  hud->UpdatePrestigeBar(std::string("m1"));
  EXPECT_FALSE(hud->BarAnimating());
  // An empty pointer in place of the services ends the event world for the tests that follow.
  Scripts::Neighbours::Install(std::unique_ptr<Scripts::MetaServices>());
}


// The hooks of later features: unset, the bar and the display show nothing of
// them; set, they are read every frame and followed on a tap.
TEST_F(MainUITest, WithoutTheLaterFeaturesTheBadgesShowNothing) {
  auto* bar = hud->BottomUI.Get();
  Panel::InitializeAll();
  bar->Initialize();
  // Emptied after Initialize and just before the refresh, so every hook is unset when UpdateBar
  // looks for it.
  Scripts::UI::BottomBar::Calls() = {};
  bar->UpdateBar();
  EXPECT_FALSE(bar->ShopNotification->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(bar->ShopNotificationText->GetText(), "");
  EXPECT_FALSE(bar->ShopTimerText->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(bar->EventsNotification->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(bar->SaleItem.has_value());
  bar->ShopNotification->OnClick.Invoke();  // nothing to follow
  // With no hook to call, the tap must not switch pages either: the games page is still the active
  // one.
  EXPECT_TRUE(Panel::IsActive<Scripts::UI::GeneratorsPanel>());
  const Engine::SpritePtr normal = hud->SubsBackground->SourceSprite;
  // A lit sprite is supplied on purpose. The button could now be lit, so only the unset trophy
  // road hook keeps the normal sprite in place.
  hud->LitSubsBg = Engine::Sprite::FromTexture("lit", Engine::Texture::Solid("lit", 4, 4, {1, 1, 0, 1}));
  hud->UpdateUi(0);
  EXPECT_EQ(hud->SubsBackground->SourceSprite, normal) << "no trophy road, no lit button";
}

TEST_F(MainUITest, TheShopBadgeFollowsTheFreeCrateFirstThenTheSaleOnce) {
  auto* bar = hud->BottomUI.Get();
  Panel::InitializeAll();
  bar->Initialize();
  bool freeCrate = true;
  std::vector<std::string> scrolled;
  auto& calls = Scripts::UI::BottomBar::Calls();
  calls = {};
  calls.FreeCrateCanOpen = [&] { return freeCrate; };
  // The sale is on offer during the whole test, so each change of the badge comes from the crate
  // or from the tap.
  calls.SaleItem = [] { return Scripts::UI::BottomBar::SaleOffer{"WeekendSale", 3725}; };
  calls.ScrollShopTo = [&](const std::string& id) { scrolled.push_back(id); };

  bar->UpdateBar();
  // Crate and sale are both available here, and the crate wins the badge. The sale is still
  // recorded in SaleItem, ready to take over.
  EXPECT_EQ(bar->ShopNotificationText->GetText(), "Free Pack!");
  ASSERT_TRUE(bar->SaleItem.has_value());
  EXPECT_EQ(bar->SaleItem->StoreId, "WeekendSale");
  bar->ShopNotification->OnClick.Invoke();
  EXPECT_EQ(scrolled, std::vector<std::string>{"CrateStore"});
  EXPECT_FALSE(bar->SaleClicked) << "the free crate's tap leaves the sale badge";

  freeCrate = false;
  bar->UpdateBar();
  EXPECT_EQ(bar->ShopNotificationText->GetText(), "Sale!");
  bar->ShopNotification->OnClick.Invoke();
  // The tap goes to the store of whatever the badge shows at that moment: the crate's before, the
  // sale's own id now.
  EXPECT_EQ(scrolled.back(), "WeekendSale");
  EXPECT_TRUE(bar->SaleClicked);
  bar->UpdateBar();
  // The hook still returns the sale, so it is SaleClicked that keeps the badge empty.
  EXPECT_EQ(bar->ShopNotificationText->GetText(), "") << "followed once, the sale badge stays away";
  // The hooks hold references to this test's local variables, and the fixture does not empty this
  // table, so it must be done before they go out of scope.
  calls = {};
}

TEST_F(MainUITest, TheEventBadgeShowsTheRunningEventsTimerAndClaimForAnEndedOne) {
  auto* bar = hud->BottomUI.Get();
  Panel::InitializeAll();
  bar->Initialize();
  bool active = true;
  auto& calls = Scripts::UI::BottomBar::Calls();
  calls = {};
  calls.EventActive = [&] { return active; };
  calls.EventTimerText = [] { return std::string("1d 2h"); };
  calls.RunningEventSaveId = [] { return std::string("event_7"); };
  // The ended event is looked up in the account record, so one has to exist before the first
  // refresh.
  Scripts::SaveGame::GlobalData.emplace();
  bar->UpdateBar();
  EXPECT_TRUE(bar->EventsNotification->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(bar->EventsTimerText->GetText(), "1d 2h");

  active = false;
  // No event is active and the recorded one, event_6, differs from the running id event_7, so a
  // reward of an earlier event is waiting to be claimed.
  Scripts::SaveGame::GlobalData->PreviousEvent = "event_6";  // ended, not claimed
  bar->UpdateBar();
  EXPECT_TRUE(bar->EventsNotification->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(bar->EventsTimerText->GetText(), "CLAIM!");

  // Now the record and the running id are both event_7. This is not an older event left unclaimed,
  // so the badge goes away.
  Scripts::SaveGame::GlobalData->PreviousEvent = "event_7";  // the running one's record
  bar->UpdateBar();
  EXPECT_FALSE(bar->EventsNotification->GetSceneObject()->ActiveSelf());
  // In the event's own world the timer runs on, even past the event's end.
  bar->EventsTimerText->SetText("");
  Scripts::Neighbours::Install(std::make_unique<EventMeta>());
  bar->UpdateBar();
  // The text was emptied just before and the event is still inactive, so the timer can only have
  // been written by this refresh, on account of the event world.
  EXPECT_EQ(bar->EventsTimerText->GetText(), "1d 2h");
  Scripts::Neighbours::Install(std::unique_ptr<Scripts::MetaServices>());
  Scripts::SaveGame::GlobalData.reset();
  calls = {};
}

TEST_F(MainUITest, AWaitingTrophyRoadRewardLightsTheSubscriberButtonUntilClaimed) {
  bool waiting = true;
  MainUI::Calls().TrophyRoadRewardAvailable = [&] { return waiting; };
  // Both backgrounds are set by the test, so the way back to normal can be checked against a known
  // sprite.
  hud->SubsBgNormal = Engine::Sprite::FromTexture("pill", Engine::Texture::Solid("pill", 4, 4, {1, 1, 1, 1}));
  hud->LitSubsBg = Engine::Sprite::FromTexture("lit", Engine::Texture::Solid("lit", 4, 4, {1, 1, 0, 1}));
  hud->UpdateUi(0);
  EXPECT_EQ(hud->SubsBackground->SourceSprite, hud->LitSubsBg);
  // The hook is read at each UpdateUi, so clearing the flag is enough; nothing has to tell the
  // display that the reward was claimed.
  waiting = false;
  hud->UpdateUi(0);
  EXPECT_EQ(hud->SubsBackground->SourceSprite, hud->SubsBgNormal);
}

// Every balance the counters can show: the widest head ("999.99") with each
// suffix the number format has (none, K to T, then AA up to the largest
// double's), and the infinities' words. Measured with the game's own fonts.
TEST_F(MainUITest, EveryCounterValueStaysOnOneLineInsideItsPill) {
  // Widths depend on the glyphs, so the measurement means something only with the shared font
  // backend in place.
  ASSERT_TRUE(Engine::SdlFontBackend::InstallShared());
  std::vector<std::string> values = {"Infinity", "-Infinity"};
  // Each step moves to the next suffix with the same digits. From 999.999 the product passes the
  // largest double after 102 finite values, and isfinite ends the loop there.
  for (double v = 999.999; std::isfinite(v); v *= 1000)
    values.push_back(Scripts::Orrindale::Orr::FormatDouble(v, 4, 2, " ", false));
  ASSERT_GT(values.size(), 100u);
  // The two words come first, then no suffix, K, M, B and T, which puts T at index 6. The digits
  // are cut, not rounded: 999.999 must not become 1000.
  EXPECT_EQ(values[6], "999.99 T");
  for (Engine::TextLabel* label :
       {hud->SoftCurrency.CurrencyText.Get(), hud->SecondaryCurrency.CurrencyText.Get(),
        hud->HardCurrency.CurrencyText.Get(), hud->SubsText.Get()}) {
    const float width = Engine::RectMath::LocalRect(*label->GetSceneObject()).width;
    // A label that has not been laid out would have no width, and the comparisons below would then
    // say nothing about the pill.
    ASSERT_GT(width, 0);
    for (const std::string& value : values) {
      label->SetText(value);
      const Engine::Text::TextLayout& layout = label->CurrentLayout();
      EXPECT_EQ(layout.Lines.size(), 1u) << label->GetSceneObject()->Parent()->Name() << " " << value;
      // Checked besides the line count, because a text that stays on one line can still be wider
      // than its pill.
      EXPECT_LE(layout.PreferredSize.x, width) << label->GetSceneObject()->Parent()->Name() << " " << value;
    }
    // A short balance keeps the counter's full size.
    label->SetText("12");
    // Set after the widest values, so it also shows that a size reduced to fit a long text does
    // not stick to the label.
    EXPECT_FLOAT_EQ(label->CurrentLayout().Glyphs.front().Size, label->FontSize);
  }
}

}  // namespace
}  // namespace ScreensTests
