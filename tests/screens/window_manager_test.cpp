/*
 * Checks how the window manager registers, stacks, opens and closes windows, using a scene with
 * windows a, b and c and one shared blocker. A test sets the windows' fields first, then
 * Initialize() registers and hides them, and only then are they shown. ShowWindow and HideWindow
 * change the stack of open windows, whose top one sits directly above the blocker. A close ends
 * with its effect, so Settle() comes before checks of the closed state. Log captures and recorders
 * are created ahead of the calls they observe.
 */
#include "screens/window_manager.h"

#include <gtest/gtest.h>


#include "tests/screens/window_test_scene.h"
#include "tests/support/test_support.h"

namespace ScreensTests {
namespace {

using Scripts::UI::Window;
using Scripts::UI::WindowManager;
using Scripts::UI::WindowTweenIns;
using Scripts::UI::WindowTweenOuts;

using WindowManagerTest = WindowManagerFixture;

TEST_F(WindowManagerTest, RegistrationInitializesEveryActiveWindowAndHidesIt) {
  Engine::SceneObject* inactive = Engine::SceneObject::Create("Inactive", world->Layer);
  inactive->SetActive(false);
  inactive->AddComponent<WindowC>();  // a second C, but not found: inactive objects are skipped

  Manager().Initialize();

  // Windows holds a, b and c in scene order; a fourth entry would mean that the inactive object
  // had been picked up.
  ASSERT_EQ(Manager().Windows.size(), 3u);
  EXPECT_EQ(Manager().Windows[0].Get(), a);
  EXPECT_EQ(Manager().Windows[2].Get(), c);
  EXPECT_EQ(a->Initialized, 1);
  for (Window* w : {static_cast<Window*>(a), static_cast<Window*>(b), static_cast<Window*>(c)}) {
    EXPECT_FALSE(w->GetSceneObject()->ActiveSelf());
    ASSERT_TRUE(w->Group);
    EXPECT_EQ(w->Group->Alpha, 0);
    EXPECT_FALSE(w->Group->Interactable);
    EXPECT_FALSE(w->Group->BlocksRaycasts);
  }
  EXPECT_FALSE(world->Blocker->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(Manager().AnyWindowOpen());
  EXPECT_EQ(Manager().GetWindow<WindowC>(), c);
}

TEST_F(WindowManagerTest, ThrowingInitializeIsLoggedAndRegistrationGoesOn) {
  TestSupport::LogCapture log;
  // Between A and the others in scene order.
  ThrowingWindow* broken = world->Add<ThrowingWindow>("Broken");
  // The place matters: b and c now come after the broken window, so they would stay active if its
  // exception ended the loop.
  broken->GetSceneObject()->SetSiblingIndex(a->GetSceneObject()->SiblingIndex() + 1);

  Manager().Initialize();

  EXPECT_TRUE(log.Contains("broken widget binding"));
  EXPECT_EQ(Manager().Windows.size(), 4u);
  // The broken window keeps what the scene gave it; the ones after it are prepared.
  EXPECT_TRUE(broken->GetSceneObject()->ActiveSelf());
  // A window whose Initialize threw is still registered and can be looked up by its class.
  EXPECT_EQ(Manager().GetWindow<ThrowingWindow>(), broken);
  EXPECT_FALSE(b->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(c->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(Manager().GetWindow<WindowC>(), c);
}

TEST_F(WindowManagerTest, SecondInstanceOfAClassIsReportedAndTheFirstIsLookedUp) {
  TestSupport::LogCapture log;
  WindowC* second = world->Add<WindowC>("C2");
  Manager().Initialize();
  EXPECT_TRUE(log.Contains("more than one instance"));
  // The lookup by class has room for one window, and the earlier one in the scene keeps it.
  EXPECT_EQ(Manager().GetWindow<WindowC>(), c);
  EXPECT_FALSE(second->GetSceneObject()->ActiveSelf());  // still prepared like any window
}

TEST_F(WindowManagerTest, TopWindowSitsAboveTheBlockerAndTheOthersBelowIt) {
  Manager().Initialize();
  ASSERT_TRUE(Manager().ShowWindow(a, true));
  ASSERT_TRUE(Manager().ShowWindow(b, true));
  Settle();

  ASSERT_EQ(Manager().ActiveWindowCount(), 2);
  EXPECT_EQ(Manager().TopWindow(), b);
  const int blocker = WindowWorld::Order(world->Blocker);
  // Later siblings are drawn on top. The layer therefore has to end with the blocker and then b,
  // which leaves a below the blocker and dimmed.
  EXPECT_EQ(WindowWorld::Order(b), world->Layer->ChildCount() - 1);
  EXPECT_EQ(blocker, WindowWorld::Order(b) - 1);
  EXPECT_LT(WindowWorld::Order(a), blocker);
  EXPECT_TRUE(world->Blocker->GetSceneObject()->ActiveSelf());
  EXPECT_FLOAT_EQ(world->Blocker->GetAlpha(), Manager().BlockerAlpha);
  EXPECT_TRUE(a->IsOpen && b->IsOpen);
  EXPECT_TRUE(b->Group->Interactable && b->Group->BlocksRaycasts);
}

TEST_F(WindowManagerTest, BackgroundTapReachesOnlyTheTopWindow) {
  Manager().Initialize();
  Manager().ShowWindow(a, true);
  Manager().ShowWindow(b, true);
  Manager().BackgroundClicked();
  EXPECT_EQ(b->BackgroundClicks, 1);
  EXPECT_EQ(a->BackgroundClicks, 0);

  Manager().HideWindow(b);
  Settle();
  // With b closed, a is the top window and takes the tap; b's count stays at the 1 from before.
  Manager().BackgroundClicked();
  EXPECT_EQ(a->BackgroundClicks, 1);
  EXPECT_EQ(b->BackgroundClicks, 1);
}

TEST_F(WindowManagerTest, BackgroundTapWithNoOpenWindowLogsAndHidesTheBlocker) {
  TestSupport::LogCapture log;
  Manager().Initialize();
  // Initialize has just hidden the blocker, so it is switched on by hand to get a tap that has no
  // window to go to.
  world->Blocker->GetSceneObject()->SetActive(true);  // a stray blocker
  Manager().BackgroundClicked();
  EXPECT_TRUE(log.Contains("Background clicked with no active window. Active window count: 0"));
  EXPECT_FALSE(world->Blocker->GetSceneObject()->ActiveSelf());
}

TEST_F(WindowManagerTest, ClosingTheTopWindowRaisesTheNextAndRestoresTheBlockerAtOnce) {
  Manager().Initialize();
  Manager().ShowWindow(a, true);
  Manager().ShowWindow(b, true);
  Settle();

  Manager().HideWindow(b);
  Settle();
  EXPECT_FALSE(b->IsOpen);
  EXPECT_FALSE(b->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(Manager().TopWindow(), a);
  // Closing b must reorder the layer again: a moves to the end and the blocker directly below it,
  // or the blocker would go on covering the window now on top.
  EXPECT_EQ(WindowWorld::Order(a), world->Layer->ChildCount() - 1);
  EXPECT_EQ(WindowWorld::Order(world->Blocker), WindowWorld::Order(a) - 1);
  EXPECT_FLOAT_EQ(world->Blocker->GetAlpha(), Manager().BlockerAlpha);
  EXPECT_TRUE(world->Blocker->GetSceneObject()->ActiveSelf());

  Manager().HideWindow(a);
  Settle();
  EXPECT_EQ(Manager().ActiveWindowCount(), 0);
  EXPECT_FALSE(world->Blocker->GetSceneObject()->ActiveSelf());
  EXPECT_FALSE(Manager().AnyWindowOpen());
}

TEST_F(WindowManagerTest, SecondShowReturnsFalseWithNoSoundAndNoEvent) {
  SoundRecorder sounds;
  a->OpenSound = "window_open";
  Manager().Initialize();
  int shown = 0;
  a->OnShow += [&] { ++shown; };

  EXPECT_TRUE(Manager().ShowWindow(a, true));
  EXPECT_FALSE(Manager().ShowWindow(a, true));
  // The call by class returns the window even when it is already open, while the call with a
  // window reports by its result whether it opened anything.
  EXPECT_EQ(Manager().ShowWindow<WindowA>(), a);  // still hands out the window
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"window_open"});
  EXPECT_EQ(Manager().ActiveWindowCount(), 1);
}

TEST_F(WindowManagerTest, HideTwiceClosesOnce) {
  SoundRecorder sounds;
  b->CloseSound = "window_close";
  Manager().Initialize();
  int hidden = 0;
  b->OnHide += [&] { ++hidden; };
  Manager().ShowWindow(b, true);

  // The first Hide() sets the Hiding flag and the second one finds it set, so the close sound and
  // OnHide come once.
  b->Hide();
  b->Hide();
  Settle();
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"window_close"});
  EXPECT_FALSE(b->IsOpen);

  // Shown again, Hide works again.
  EXPECT_TRUE(Manager().ShowWindow(b, true));
  // Showing has to clear the flag, or every later Hide() on this window would be ignored.
  EXPECT_FALSE(b->Hiding);
  b->Hide();
  Settle();
  EXPECT_EQ(hidden, 2);
}

TEST_F(WindowManagerTest, ForcedOpenWindowIgnoresHideUntilClosedThroughTheManager) {
  b->IsForcedOpen = true;
  Manager().Initialize();
  Manager().ShowWindow(b, true);

  b->Hide();
  Settle();
  EXPECT_TRUE(b->IsOpen);
  // The flag is set although the window stays open, so it records that a close was asked for, not
  // that one is running.
  EXPECT_TRUE(b->Hiding);
  b->Hide();
  Settle();
  EXPECT_TRUE(b->IsOpen);

  // HideWindow on the manager does not look at IsForcedOpen, which makes it the way to close such
  // a window.
  Manager().HideWindow(b);
  Settle();
  EXPECT_FALSE(b->IsOpen);
  EXPECT_TRUE(Manager().ShowWindow(b, true));
  EXPECT_FALSE(b->Hiding);
}

TEST_F(WindowManagerTest, HideWindowOnAClosedWindowStillRunsTheCloseSteps) {
  SoundRecorder sounds;
  c->CloseSound = "window_close";
  Manager().Initialize();
  Manager().ShowWindow(a, true);
  Settle();
  int hidden = 0;
  c->OnHide += [&] { ++hidden; };

  // HideWindow does not check whether the window is open, so the sound and OnHide come for c as
  // well. Its close must leave the blocker to a, which is still open.
  Manager().HideWindow(c);
  Settle();
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(sounds.Played, std::vector<std::string>{"window_close"});
  // The open window keeps its blocker.
  EXPECT_EQ(Manager().TopWindow(), a);
  EXPECT_TRUE(world->Blocker->GetSceneObject()->ActiveSelf());
  EXPECT_FLOAT_EQ(world->Blocker->GetAlpha(), Manager().BlockerAlpha);
}

TEST_F(WindowManagerTest, EnableWindowForUseActivatesInvisiblyWithoutOpening) {
  Manager().Initialize();
  // Makes the object active without putting the window on the open stack. Alpha 0 and the two
  // switched-off group flags keep it unseen and out of the way of taps.
  Manager().EnableWindowForUse<WindowC>();
  EXPECT_TRUE(c->GetSceneObject()->ActiveInHierarchy());
  EXPECT_EQ(c->Group->Alpha, 0);
  EXPECT_FALSE(c->Group->Interactable);
  EXPECT_FALSE(c->Group->BlocksRaycasts);
  EXPECT_FALSE(c->IsOpen);
  EXPECT_FALSE(Manager().AnyWindowOpen());
  EXPECT_EQ(Manager().ActiveWindowCount(), 0);
  EXPECT_FALSE(world->Blocker->GetSceneObject()->ActiveSelf());
  // It can still be shown normally afterwards.
  EXPECT_TRUE(Manager().ShowWindow(c, true));
}

TEST_F(WindowManagerTest, UpdateReachesOnlyOpenWindowsAndCleanUpReachesAll) {
  Manager().Initialize();
  Manager().UpdateWindowManager(0.1f);
  // No window is open yet, so the first update reaches none; the two updates after ShowWindow
  // account for the count of 2.
  EXPECT_EQ(a->Updates, 0);
  Manager().ShowWindow(a, true);
  Manager().UpdateWindowManager(0.1f);
  Manager().UpdateWindowManager(0.1f);
  EXPECT_EQ(a->Updates, 2);
  Manager().CleanUp();
  EXPECT_EQ(a->CleanUps, 1);
}

TEST_F(WindowManagerTest, LookupMissIsAnAssertionAndNull) {
  TestSupport::LogCapture log;
  Manager().Initialize();
  // This scene has no ThrowingWindow. The calls by class all rest on this lookup, so each has to
  // cope with the null it returns.
  EXPECT_EQ(Manager().GetWindow<ThrowingWindow>(), nullptr);
  EXPECT_TRUE(log.Contains("Failed to find window of type ThrowingWindow"));
  EXPECT_FALSE(Manager().IsWindowOpen<ThrowingWindow>());
  EXPECT_EQ(Manager().ShowWindow<ThrowingWindow>(), nullptr);
  Manager().HideWindow<ThrowingWindow>();  // logs, does not crash
  EXPECT_FALSE(Manager().AnyWindowOpen());
}

TEST_F(WindowManagerTest, AnyWindowOpenIsFalseBeforeInitialize) {
  // Callers may ask before any window is registered, and the answer has to be a plain no.
  EXPECT_FALSE(Manager().AnyWindowOpen());
  EXPECT_EQ(Manager().ActiveWindowCount(), 0);
}

TEST_F(WindowManagerTest, ShowAndHideThroughTheWindowUseTheWorldsManager) {
  Manager().Initialize();
  // Show() and Hide() on a window have no manager passed to them; they rely on this instance being
  // the scene's own.
  ASSERT_EQ(WindowManager::Instance(), &Manager());
  a->Show();
  EXPECT_TRUE(Manager().IsWindowOpen<WindowA>());
  a->Hide();
  Settle();
  EXPECT_FALSE(Manager().IsWindowOpen<WindowA>());
}

TEST_F(WindowManagerTest, BorrowedBackgroundFollowsTheTopWindow) {
  BackgroundRecorder background;
  a->UseMainBackground = true;
  a->UseDiffColors = true;
  a->TopColor = Engine::Color(1, 0, 0, 1);
  b->UseMainBackground = true;  // borrows, keeps the current colours
  Manager().Initialize();

  Manager().ShowWindow(a, true);
  // a borrows the background and then sets its own colours. b, opened next, has no colours of its
  // own, so it makes the first call but not the second.
  EXPECT_EQ(background.Calls, (std::vector<std::string>{"Temp", "Gradient"}));
  EXPECT_EQ(background.LastParent, world->Layer);
  EXPECT_EQ(background.LastTop, a->TopColor);

  background.Calls.clear();
  Manager().ShowWindow(b, true);
  EXPECT_EQ(background.Calls, std::vector<std::string>{"Temp"});

  background.Calls.clear();
  Manager().HideWindow(b);
  Settle();
  // Reset for the closed window, then the new top window borrows it again.
  EXPECT_EQ(background.Calls, (std::vector<std::string>{"Reset", "Temp", "Gradient"}));

  background.Calls.clear();
  Manager().HideWindow(a);
  Settle();
  // No window is left to borrow the background, so the reset is the last call.
  EXPECT_EQ(background.Calls, std::vector<std::string>{"Reset"});
}

TEST_F(WindowManagerTest, SecondManagerInTheSameWorldIsReported) {
  TestSupport::LogCapture log;
  Engine::SceneObject* other = Engine::SceneObject::Create("Other");
  // Adding the component is enough to make it the instance: the message is logged with no
  // Initialize and no frame, and it names the object that holds the new manager.
  auto* second = other->AddComponent<WindowManager>();
  EXPECT_TRUE(log.Contains("Previous instance of Other has not been destroyed properly."));
  EXPECT_EQ(WindowManager::Instance(), second);
}

}  // namespace
}  // namespace ScreensTests
