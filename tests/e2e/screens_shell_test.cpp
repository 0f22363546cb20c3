// The main screen's frame in the real game against the local backend: the
// heads-up display, the tabs, the booster window, the missions list and the
// tutorial bubbles, with pictures of each written to the build folder.
#include <filesystem>
#include <iostream>

#include "engine/core/scene.h"

#include <gtest/gtest.h>

#include "engine/ui/input.h"

#include "backend/ads/orr_ads.h"
#include "backend/notifications/orr_notifications.h"
#include "backend/save_game.h"
#include "services/ads/ads_sdk.h"
#include "services/local_notifications.h"
#include "core/battery_system.h"
#include "core/economy.h"
#include "core/game.h"
#include "core/worlds.h"
#include "engine/core/application.h"
#include "engine/render/software_renderer.h"
#include "engine/render/renderer.h"
#include "meta/mission_ui.h"
#include "meta/missions.h"
#include "meta/run_meta_services.h"
#include "core/neighbour_services.h"
#include "presentation/effects/count_up_helper.h"
#include "presentation/effects/sprite_sprayer.h"
#include "screens/booster/battery_window.h"
#include "screens/hud/bottom_bar.h"
#include "screens/hud/main_ui.h"
#include "screens/overlays/toast_text.h"
#include "screens/pages/panel.h"
#include "screens/tutorial/tutorial_text.h"
#include "screens/window_manager.h"
#include "tests/e2e/game_harness.h"
#include "tests/e2e/picture_checks.h"
#include "toolkit/orr_time.h"

namespace {

using Scripts::UI::BatteryWindow;
using Scripts::UI::MainUI;
using Scripts::UI::Panel;

std::filesystem::path Picture(const char* name) { return std::filesystem::path(VIDHOUSE_TEST_BUILD_DIR) / name; }

// Every test gets its own booted game, already standing in the main world with the loading cover
// gone. The session's saves live in the temporary folder, so no test sees another's progress, but
// hooks reached through static calls outlive a session and have to be put back by hand.
class ScreensShellTest : public ::testing::Test {
 protected:
  // The ad network is reset before the session starts, so the new game meets a network that has
  // not announced anything yet. The 150 frames are 2.5 seconds of game time at 60 frames a second.
  void SetUp() override {
    // A fresh ad network per session: the stand-in announces its fill once.
    Orrindale::Ads::AdsSdk::Install(nullptr);
    session = std::make_unique<E2E::GameSession>(data.Path());
    ASSERT_TRUE(session->ReachMainWorld());
    // Past the loading screen's fade.
    session->Frames(150);
    hud = MainUI::Instance();
    ASSERT_NE(hud, nullptr);
    bar = hud->BottomUI.Get();
    ASSERT_NE(bar, nullptr);
  }
  void TearDown() override {
    // These hooks are static, and one test's hook captures a local variable by reference, so they
    // are emptied before the next test can call them.
    BatteryWindow::Ads() = {};
    session.reset();
  }
  // Frames run without drawing; a picture draws the current frame once.
  void Save(const char* name) {
    EXPECT_TRUE(E2E::SavePicture(Picture(name)));
  }
  static double Now() { return Scripts::Orrindale::OrrTime::GetTime(); }

  TestSupport::TempDir data;
  // Declared after the folder, so it is destroyed first and the game never outlives the directory
  // it saves to.
  std::unique_ptr<E2E::GameSession> session;
  // Raw pointers into the loaded scene, read once in SetUp. A world reload builds the screen anew,
  // so tests that reload ask MainUI::Instance() again instead of using these.
  MainUI* hud = nullptr;
  Scripts::UI::BottomBar* bar = nullptr;
};

TEST_F(ScreensShellTest, TabsSlideThePagesAndATabWithoutAPageChangesNothing) {
  ASSERT_TRUE(Panel::IsActive<Scripts::UI::GeneratorsPanel>());
  for (Engine::SceneObject* shown : {hud->SoftCurrency.CurrencyText->GetSceneObject(), hud->SubsText->GetSceneObject(),
                                     hud->TogglePurchaseAmount->GetSceneObject(), bar->GameButton->GetSceneObject()})
    EXPECT_TRUE(E2E::Shown(shown));
  E2E::SaveDocPicture("screens-main");
  {
    // The capture lasts for this block only, so the count below covers just the three requests for
    // the missing page.
    TestSupport::LogCapture log;
    bar->ShopButton->OnClick.Invoke();
    bar->ShopButton->OnClick.Invoke();
    hud->HardCurrency.ShopPlusButton->OnClick.Invoke();  // the shop shortcut
    session->Frames(20);
    EXPECT_TRUE(Panel::IsActive<Scripts::UI::GeneratorsPanel>());
    // Two taps on the tab and one on the shortcut all ask for the same absent page, yet the
    // message is logged once.
    EXPECT_EQ(log.Count("There is no tab page StorePanel"), 1u);
    // Nothing lights over the games page.
    const auto tint = [](Scripts::Orrindale::OrrButton* tab) {
      return tab->GetSceneObject()->GetComponent<Engine::Image>()->GetColor();
    };
    EXPECT_EQ(tint(bar->ShopButton.Get()), bar->BottomBarInactiveColor);
    EXPECT_EQ(tint(bar->GameButton.Get()), bar->BottomBarActiveColor);
  }
  {
    // The controls whose screens this game does not have yet take no taps,
    // and the settings' dot stays dark with nothing to link.
    EXPECT_FALSE(bar->EventsButton->Interactable);
    EXPECT_FALSE(hud->SettingsButton->Interactable);
    EXPECT_FALSE(hud->SubsButton->Interactable);
    EXPECT_EQ(hud->LinkMeDot->GetAlpha(), 0.f);
    // The hook is asked again while frames run, so one frame is enough to light the dot. It is
    // emptied afterwards because it would otherwise stay set for later tests.
    MainUI::Calls().AccountLinkOffered = [] { return true; };
    session->Frames(1);
    EXPECT_EQ(hud->LinkMeDot->GetAlpha(), 1.f) << "lit once the settings offer a link";
    MainUI::Calls().AccountLinkOffered = {};
  }
  bar->ManagersButton->OnClick.Invoke();
  // Seven frames, about 0.12 seconds, catch the pages partway through the slide; the 20 frames
  // after the picture let it finish.
  session->Frames(7);
  EXPECT_TRUE(E2E::Shown(bar->ManagersButton->GetSceneObject()));
  E2E::SaveDocPicture("screens-slide");
  session->Frames(20);
  EXPECT_TRUE(Panel::IsActive<Scripts::UI::ManagerPanel>());
  EXPECT_FALSE(bar->BatteryButton->GetSceneObject()->ActiveSelf());  // only on the games page
  Save("screens_vidlings.png");

  // A world reload in the middle of a slide and of a count.
  bar->GameButton->OnClick.Invoke();
  // The deposit starts the counter's count. With only three frames run, both the count and the
  // slide back to the games page are still going when the reload begins.
  Scripts::Economy::Instance()->Deposit(Scripts::Economy::ActiveWorldCurrency(), 500);
  session->Frames(3);
  auto* worlds = Scripts::Worlds::Instance();
  worlds->LoadWorld(*worlds->ActiveWorldConfig);
  // All three conditions are needed before the screen is looked at: loading has ended, a world is
  // there, and that world reports itself ready.
  ASSERT_TRUE(session->StepUntil([worlds] { return !worlds->WorldLoading && worlds->ActiveWorld && worlds->ActiveWorld->Ready; }));
  session->Frames(30);
  ASSERT_NE(MainUI::Instance(), nullptr);
  EXPECT_TRUE(Panel::IsActive<Scripts::UI::GeneratorsPanel>());
  // The count began on a label of the old screen, so nothing may still be counting towards it once
  // the world is back.
  EXPECT_EQ(Scripts::CountUpHelper::Instance()->RunningCount(), 0u);
}

TEST_F(ScreensShellTest, CountersCountUpToTheBalance) {
  Scripts::Economy* economy = Scripts::Economy::Instance();
  const std::string views = Scripts::Economy::ActiveWorldCurrency();
  // Read before the deposit, so the expected text holds for any starting balance: from 200 the
  // label must end at the formatted form of 5200.
  const double before = economy->ActiveWorldSoftCurrency;
  economy->Deposit(views, 5000);
  session->Frames(20);
  Engine::TextLabel* label = hud->SoftCurrency.CurrencyText.Get();
  // After 20 frames the label is still on its way; the 60 that follow bring the total to 80, about
  // 1.3 seconds, by which time it must show the final amount.
  EXPECT_TRUE(Scripts::CountUpHelper::Instance()->IsCounting(label));
  Save("screens_counting.png");
  session->Frames(60);
  EXPECT_EQ(label->GetText(), Scripts::CountUpHelper::FormatNumber(before + 5000));
}

TEST_F(ScreensShellTest, TheStandInAdAddsFourHoursWithItsToastAndNotification) {
  std::function<void(bool)> answer;
  BatteryWindow::Ads().IsReady = [] { return true; };
  // The callback is kept instead of called, so the test decides when the ad ends and can look at
  // the window while the answer is still pending.
  BatteryWindow::Ads().ShowReward = [&answer](const std::string&, std::function<void(bool)> done) { answer = std::move(done); };
  bar->BatteryButton->OnClick.Invoke();
  session->Frames(30);
  auto* window = Scripts::UI::WindowManager::Instance()->GetWindow<BatteryWindow>();
  ASSERT_TRUE(window->IsOpen);
  Save("screens_booster_0h.png");

  window->Button->OnClick.Invoke();
  window->Button->OnClick.Invoke();  // a double tap asks once
  ASSERT_TRUE(answer);
  EXPECT_FALSE(window->Button->Interactable);
  answer(true);
  // Four hours are 14400 seconds. The two seconds of tolerance cover the clock moving on between
  // the reward and this reading.
  EXPECT_NEAR(Scripts::BatterySystem::BoostEndTime() - Now(), 4 * 3600, 2);
  session->Frames(80);
  EXPECT_TRUE(E2E::Shown(window->ButtonText->GetSceneObject()));
  E2E::SaveDocPicture("screens-booster-4h");
  EXPECT_TRUE(bar->BatteryTimerText->GetSceneObject()->ActiveSelf());

  // One minute more than a day, 86460 seconds, so the time left is still above 24 hours after the
  // next five frames.
  Scripts::BatterySystem::SetBoostTime(Now() + 24 * 3600 + 60);
  session->Frames(5);
  EXPECT_EQ(window->ButtonText->GetText(), "Limited Reached!");
  Save("screens_booster_limited.png");
  window->Hide();
  session->Frames(30);
  EXPECT_FALSE(window->IsOpen);
}

TEST_F(ScreensShellTest, CollectingAMissionSpraysCountsAndTheServerConfirms) {
  auto* list = Scripts::UI::MissionUI::Instance();
  auto* missions = Scripts::Missions::Instance();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(missions, nullptr);
  ASSERT_FALSE(missions->ActiveMissions.empty());
  Save("screens_missions_in_progress.png");

  // Progress as the game reports it; goals measured from the world's state
  // are left alone, the first goal that takes the report is the one collected.
  size_t row = 0;
  Scripts::MissionPtr mission;
  // The loop ends at the first goal that finishes, and row keeps its index because the list shows
  // its children in the order of ActiveMissions. Reporting 1.5 times the required amount
  // overshoots the target: a goal of 10 is told 15.
  for (size_t i = 0; i < missions->ActiveMissions.size() && !mission; ++i) {
    auto candidate = missions->ActiveMissions[i];
    missions->ProgressMissions(candidate->Config.MissionType, candidate->AmountRequired() * 1.5, candidate->Config.StringData);
    session->Frames(2);
    if (candidate->IsFinished()) {
      mission = candidate;
      row = i;
    }
  }
  ASSERT_TRUE(mission) << "no active goal took a progress report";
  session->Frames(60);
  ASSERT_TRUE(list->Children[row].CompletedContent->ActiveSelf());
  // The goals list stands above the house.
  if (auto* games = Panel::FindPanel<Scripts::UI::GeneratorsPanel>()) games->ScrollView->SetVerticalNormalizedPosition(1);
  session->Frames(2);
  EXPECT_TRUE(E2E::Shown(list->Children[row].CollectButton->GetSceneObject()));
  E2E::SaveDocPicture("screens-missions-completed");
  // Shown as a currency reward, the goal sprays at once (a pack first shows
  // its reward in the confirm dialog, as the crate reveal's tests follow).
  mission->Config.RewardType = Scripts::Configs::MissionRewardType::SECONDARY;

  // The id is copied because the goal is later recognised by its absence from ActiveMissions, and
  // the count of completed goals is taken before collecting for the comparison below.
  const std::string id = mission->Config.Id;
  const auto completedBefore = Scripts::Missions::CompletedMissions().size();
  list->Collect(row);
  list->Collect(row);  // the second tap does nothing
  EXPECT_FALSE(list->Children[row].CollectButton->Interactable);
  // Eight frames are few enough that the icons are still flying when they are counted and the
  // picture is taken.
  session->Frames(8);
  EXPECT_GT(Scripts::SpriteSprayer::Instance()->IconsInFlight(), 0u);
  Save("screens_missions_spray.png");
  ASSERT_TRUE(session->StepUntil([&] {
    for (const auto& m : missions->ActiveMissions)
      if (m->Config.Id == id) return false;
    return true;
  }, 600));
  // Exactly one more than before, although Collect was called twice.
  EXPECT_EQ(Scripts::Missions::CompletedMissions().size(), completedBefore + 1);
  // A pack goal shows its crate: tap through it, the notch fills once the last window closes.
  {
    auto input = Engine::Input::UseHeadless();
    auto* windows = Scripts::UI::WindowManager::Instance();
    // Each round runs ten frames and taps the same point, and the loop stops as soon as no window
    // is open. The limit of 200 rounds turns a window that never closes into a failure instead of
    // a hang.
    for (int i = 0; i < 200 && windows && windows->AnyWindowOpen(); ++i) {
      session->Frames(10);
      session->TapAt(*input, {540, 300});
    }
    // The headless source is taken off before the assertion, since a failed ASSERT leaves the test
    // at once and would skip it.
    Engine::Input::SetSource(nullptr);
    ASSERT_FALSE(windows && windows->AnyWindowOpen()) << "a window stayed open";
  }
  session->Frames(60);
  // A result of 0 means the text starts with this piece, so the count must be 1 while the rest of
  // the label stays free.
  EXPECT_EQ(hud->MissionAmountText->GetText().find("<size=35>1<"), 0u) << hud->MissionAmountText->GetText();
}

TEST_F(ScreensShellTest, TutorialBubbles) {
  auto* bubble = Scripts::UI::TutorialText::Instance();
  ASSERT_NE(bubble, nullptr);
  const std::pair<Scripts::UI::TutorialTextLocation, const char*> places[] = {
      {Scripts::UI::TutorialTextLocation::TOP, "screens_bubble_top.png"},
      {Scripts::UI::TutorialTextLocation::MIDDLE, "screens_bubble_middle.png"},
      {Scripts::UI::TutorialTextLocation::BOTTOM, "screens_bubble_bottom.png"}};
  // Every step's Completed reads this one flag by reference. While it is false no bubble finishes
  // by itself, so each Show replaces a bubble that is still up.
  bool done = false;
  for (auto [location, file] : places) {
    Scripts::UI::TutorialTextStep step;
    step.Text = "Tap the room to make your first video!";
    step.TextLocation = location;
    step.Completed = [&done] { return done; };
    bubble->Show(step);
    // Two seconds, enough for the whole sentence to have been written out before TextComplete is
    // checked.
    session->Frames(120);
    EXPECT_TRUE(bubble->TextComplete);
    Save(file);
  }
  Scripts::UI::TutorialTextStep large;
  large.Text = "Welcome to your house! Your vidlings make videos and the views roll in.";
  // This is what sets the step apart from the three above, and it is the large container that must
  // appear for it.
  large.PointsAtText = true;
  large.Completed = [&done] { return done; };
  bubble->Show(large);
  session->Frames(150);
  EXPECT_TRUE(E2E::Shown(bubble->TutorialTextContainerLarge.Get()));
  E2E::SaveDocPicture("screens-bubble-large");
  // Completing the step has to take the container down within the next 60 frames.
  done = true;
  session->Frames(60);
  EXPECT_FALSE(bubble->TutorialTextContainerLarge->ActiveSelf());
}

TEST_F(ScreensShellTest, TheStandInVideoWatchedToTheEndBoostsAndSchedulesTheReminder) {
  auto* ads = Orrindale::OrrAds::Instance();
  ASSERT_NE(ads, nullptr);
  ASSERT_TRUE(session->StepUntil([ads] { return ads->IsReady(); }, 600)) << "the stand-in video never became ready";
  if (auto* notifications = Orrindale::OrrNotifications::Instance()) notifications->AcceptedNotifications = true;
  // With the list emptied first, a reminder found at the end can only come from this boost.
  Orrindale::LocalNotifications::CancelAll();
  bar->BatteryButton->OnClick.Invoke();
  session->Frames(30);
  auto* window = Scripts::UI::WindowManager::Instance()->GetWindow<BatteryWindow>();
  ASSERT_TRUE(window->IsOpen);
  ASSERT_TRUE(window->Button->Interactable);
  window->Button->OnClick.Invoke();
  // The stand-in plays its countdown; the reward arrives on a later frame.
  ASSERT_TRUE(session->StepUntil([] { return Scripts::BatterySystem::BoostEndTime() > 0; }, 1200));
  EXPECT_NEAR(Scripts::BatterySystem::BoostEndTime() - Now(), 4 * 3600, 30);
  const auto& pending = Orrindale::LocalNotifications::Pending();
  // Asserted before the lookup below, because at() throws when the key is missing.
  ASSERT_TRUE(pending.contains(static_cast<int>(Orrindale::NotificationSlot::Battery)));
  EXPECT_EQ(pending.at(static_cast<int>(Orrindale::NotificationSlot::Battery)).Title, window->BatteryNotificationTitle);
}


// The game's meta features with an event world loaded.
class EventWorldMeta : public Scripts::RunMetaServices {
 public:
  // The one answer that differs; everything else keeps the behaviour of RunMetaServices.
  bool EventsInEvent() const override { return true; }
};

TEST_F(ScreensShellTest, InAnEventWorldTheHudShowsTrophiesAndNoPrestigeBar) {
  Scripts::Economy::Instance()->Deposit("TR", 1250);
  // Installed before the reload, so the world and its screen come up with the event already in
  // force.
  Scripts::Neighbours::Install(std::make_unique<EventWorldMeta>());
  auto* worlds = Scripts::Worlds::Instance();
  worlds->LoadWorld(*worlds->ActiveWorldConfig);
  // Kept in a variable instead of asserted, as a failed ASSERT here would return with the event
  // services still installed for later tests. The asserts wait until the ordinary services are
  // back.
  const bool loaded = session->StepUntil(
      [worlds] { return !worlds->WorldLoading && worlds->ActiveWorld && worlds->ActiveWorld->Ready; });
  session->Frames(60);
  MainUI* eventHud = MainUI::Instance();
  if (loaded && eventHud) {
    EXPECT_TRUE(E2E::Shown(eventHud->SubsText->GetSceneObject()));
    E2E::SaveDocPicture("screens-event-world");
    EXPECT_FLOAT_EQ(eventHud->PrestigeBarHolder->Alpha, 0) << "no prestige bar in an event";
    EXPECT_TRUE(eventHud->Notches.empty());
    EXPECT_FALSE(eventHud->SubsButton->Interactable) << "the trophy road is closed during an event";
    EXPECT_EQ(eventHud->SubsIcon->SourceSprite, eventHud->CrownsIcon);
    EXPECT_EQ(eventHud->SubsText->GetText(), Scripts::Economy::Instance()->GetCurrencyString("TR"));
  }
  Scripts::Neighbours::Install(std::make_unique<Scripts::RunMetaServices>());
  ASSERT_TRUE(loaded);
  ASSERT_NE(eventHud, nullptr);
}

}  // namespace
