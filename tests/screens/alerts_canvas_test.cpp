/*
 * Checks the one shared pop-up canvas, driven through static calls that fill its texts, buttons
 * and actions. A test shows a pop-up, reads the labels, presses the buttons directly and looks at
 * what the recorders caught. Showing a new pop-up overwrites the one on screen, so nothing of the
 * old one may remain. The analytics event goes out apart from the display, even when the pop-up is
 * refused or there is no canvas.
 */
#include "screens/overlays/alerts_canvas.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "screens/overlays/system_overlays.h"
#include "tests/screens/overlay_test_support.h"
#include "tests/support/test_support.h"

namespace ScreensTests {
namespace {

using Scripts::UI::AlertsCanvas;

// Makes a fresh canvas for each test and records the analytics events sent meanwhile.
class AlertsCanvasTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AlertsCanvas::AllowPopups = true;
    alerts = Scripts::UI::BuildAlertsCanvas(nullptr);
  }
  // The popup switch and the hooks are static and would carry over to the next test. A hook may
  // also hold references to a test's locals, which are gone by now.
  void TearDown() override {
    AlertsCanvas::AllowPopups = true;
    AlertsCanvas::Hooks = {};
    EngineTest::TearDown();
  }
  std::string Title() const { return alerts->Title->GetText(); }
  std::string Text() const { return alerts->Subtext->GetText(); }
  bool SecondButtonShown() const { return alerts->Button2->GetSceneObject()->ActiveSelf(); }
  void Tap(Engine::Button* button) { button->Press(); }

  AlertsCanvas* alerts = nullptr;
  AnalyticsRecorder analytics;
};

TEST_F(AlertsCanvasTest, StartsHiddenAndIsTheInstance) {
  EXPECT_EQ(AlertsCanvas::Instance(), alerts);
  EXPECT_FALSE(alerts->IsShowing());
  EXPECT_FALSE(alerts->BG->GetSceneObject()->ActiveSelf());
}

TEST_F(AlertsCanvasTest, OneButtonPopUpShowsItsTextsSendsItsCauseAndRunsItsAction) {
  int pressed = 0;
  AlertsCanvas::ShowPopUp("Update Required!", "Please update.", "Okay", std::string("update"), [&] { ++pressed; });

  EXPECT_TRUE(alerts->IsShowing());
  EXPECT_TRUE(alerts->BG->GetSceneObject()->ActiveSelf());
  EXPECT_EQ(Title(), "Update Required!");
  EXPECT_EQ(Text(), "Please update.");
  EXPECT_EQ(alerts->ButtonText->GetText(), "Okay");
  EXPECT_FALSE(SecondButtonShown());
  // Exactly one event is sent per pop-up, and it carries the cause given to the call.
  ASSERT_EQ(analytics.Events.size(), 1u);
  EXPECT_EQ(analytics.Events[0].Name, "alertcanvas_shown");
  EXPECT_EQ(analytics.Events[0].Params.at("cause"), "update");

  Tap(alerts->Button.Get());
  EXPECT_EQ(pressed, 1);
  EXPECT_TRUE(alerts->IsShowing());  // actions hide the pop-up themselves
  AlertsCanvas::HidePopUp();
  EXPECT_FALSE(alerts->IsShowing());
  EXPECT_FALSE(alerts->BG->GetSceneObject()->ActiveSelf());
}

// Whether the second button shows depends on the optional holding a value, not on the text. An
// empty string still gives a working button, while nullopt hides it.
TEST_F(AlertsCanvasTest, SecondButtonShowsForAnyTextEvenEmpty) {
  struct Case {
    std::optional<std::string> Button2Text;
    bool Shown;
  };
  for (const Case& c : {Case{std::nullopt, false}, Case{std::string(""), true}, Case{std::string("Quit"), true}}) {
    int second = 0;
    AlertsCanvas::ShowPopUp("T", "X", "Okay", std::nullopt, {}, c.Button2Text, [&] { ++second; });
    EXPECT_EQ(SecondButtonShown(), c.Shown) << c.Button2Text.value_or("<null>");
    // A missing text also clears the label, so the "Quit" of one pop-up could not turn up in a
    // later one.
    EXPECT_EQ(alerts->Button2Text->GetText(), c.Button2Text.value_or(""));
    if (c.Shown) {
      Tap(alerts->Button2.Get());
      EXPECT_EQ(second, 1);
    }
  }
}

TEST_F(AlertsCanvasTest, NullCauseSendsNoEvent) {
  // The cause is what calls for an event. Without it the pop-up shows just the same but stays out
  // of the analytics.
  AlertsCanvas::ShowPopUp("T", "X", "Okay", std::nullopt, {});
  EXPECT_TRUE(analytics.Events.empty());
  EXPECT_TRUE(alerts->IsShowing());
}

TEST_F(AlertsCanvasTest, NewPopUpReplacesTheTextsAndActionsOfOneStillShowing) {
  int first = 0, second = 0, firstReport = 0;
  AlertsCanvas::ShowPopUp("First", "one", "A", std::nullopt, [&] { ++first; }, std::string("B"),
                          [&] { ++firstReport; });
  // There is no hide in between. The call passes no second text, so button "B" and its action must
  // go along with the first texts.
  AlertsCanvas::ShowPopUp("Second", "two", "C", std::nullopt, [&] { ++second; });
  EXPECT_EQ(Title(), "Second");
  EXPECT_EQ(Text(), "two");
  EXPECT_FALSE(SecondButtonShown());
  Tap(alerts->Button.Get());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // A third pop-up with no action leaves a button that does nothing.
  AlertsCanvas::ShowPopUp("Third", "three", "D", std::nullopt, {});
  // The empty action must replace the old one. If it were skipped, this tap would run the second
  // pop-up's action again and the count would be 2.
  Tap(alerts->Button.Get());
  EXPECT_EQ(second, 1);
  EXPECT_EQ(firstReport, 0);
}

TEST_F(AlertsCanvasTest, RefusedPopUpsStillSendTheirEvent) {
  AlertsCanvas::ShowPopUp("Update Required!", "Please update.", "Okay", std::string("update"), {});
  // From here on each call is refused, while the first pop-up stays on screen untouched.
  AlertsCanvas::AllowPopups = false;
  int pressed = 0;
  AlertsCanvas::ShowPopUp("Later", "later", "Go", std::string("later"), [&] { ++pressed; });
  AlertsCanvas::ShowPopUpWithReport("Later 2", "later", "Go", std::string("later2"), {});
  AlertsCanvas::ShowServerIssuePopUp(true, std::string("playfab-error-X"), "boom");

  EXPECT_EQ(Title(), "Update Required!");
  EXPECT_FALSE(SecondButtonShown());
  // The button still belongs to the first pop-up, whose action is empty, so the refused action
  // does not run.
  Tap(alerts->Button.Get());
  EXPECT_EQ(pressed, 0);
  // One event comes from the pop-up shown and three from the refused ones, so index 3 is the
  // server issue.
  ASSERT_EQ(analytics.Events.size(), 4u);
  EXPECT_EQ(analytics.Events[3].Params.at("cause"), "playfab-error-X");
}

TEST_F(AlertsCanvasTest, ServerIssueRestartReloadsOnlyWhenAsked) {
  for (bool shouldReload : {false, true}) {
    int reloads = 0;
    // The hook refers to this round's counter, so it is set again in each round and must not be
    // called after the loop.
    AlertsCanvas::Hooks.Reload = [&] { ++reloads; };
    AlertsCanvas::ShowServerIssuePopUp(shouldReload, std::string("playfab-error-GetConfigs"), "timeout");

    EXPECT_EQ(Title(), "Oops!");
    EXPECT_EQ(Text(),
              "An error has occurred between our server and this device. Please restart this application. If the "
              "problem persists, please report the issue.\n<size=75%>Error: timeout</size>");
    EXPECT_EQ(alerts->ButtonText->GetText(), "Restart");
    EXPECT_EQ(alerts->Button2Text->GetText(), "Report");
    EXPECT_TRUE(SecondButtonShown());

    Tap(alerts->Button.Get());
    // Restart hides the pop-up in both cases. Only the reload depends on the flag.
    EXPECT_FALSE(alerts->IsShowing());
    EXPECT_EQ(reloads, shouldReload ? 1 : 0) << "shouldReload " << shouldReload;
  }
}

TEST_F(AlertsCanvasTest, ReportSendsOneMailAndAllowsAnotherOnlyAfterAFailure) {
  ReportRecorder reports;
  AlertsCanvas::ShowPopUpWithReport("Connection Error", "Could not connect.", "Restart", std::string("login-fail"), {});
  Engine::Button* report = alerts->Button2.Get();

  // The second tap comes while the first report has no answer yet, so it must not send another.
  Tap(report);
  Tap(report);
  ASSERT_EQ(reports.Reports.size(), 1u);
  EXPECT_FALSE(reports.Reports[0].Loading);
  EXPECT_FALSE(reports.Reports[0].ForceNoSnapshot);

  // The recorder only keeps the callbacks, so the test plays the mail's outcome by calling them. A
  // failure does not send again by itself; it just lets the next tap do so.
  reports.Reports[0].OnFailure();
  Tap(report);
  ASSERT_EQ(reports.Reports.size(), 2u);

  // After a success the button stays spent for this pop-up, and the count holds at 2.
  reports.Reports[1].OnSuccess();
  Tap(report);
  EXPECT_EQ(reports.Reports.size(), 2u);

  // A new pop-up has its own report.
  AlertsCanvas::ShowPopUpWithReport("Server Issue", "Failed.", "Restart", std::string("saved-data-failed"), {});
  Tap(alerts->Button2.Get());
  EXPECT_EQ(reports.Reports.size(), 3u);
}

TEST_F(AlertsCanvasTest, ReportWithoutAHandlerIsLoggedAndCanBeTriedAgain) {
  TestSupport::LogCapture log;
  AlertsCanvas::ShowPopUpWithReport("T", "X", "Okay", std::nullopt, {});
  Tap(alerts->Button2.Get());
  EXPECT_TRUE(log.Contains("No report handler"));
  // The recorder is made only now, so the first tap found no handler. That tap must not count as a
  // report sent, or this pop-up's second tap would do nothing.
  ReportRecorder reports;
  Tap(alerts->Button2.Get());
  EXPECT_EQ(reports.Reports.size(), 1u);
}

TEST_F(AlertsCanvasTest, WithoutAnInstanceThePopUpIsDroppedWithAnError) {
  TestSupport::LogCapture log;
  // Destroying at once clears the instance without a frame. The fixture's alerts pointer is dead
  // from here on, so the rest of the test uses only static calls.
  Engine::Scene::DestroyImmediate(alerts->GetSceneObject());
  EXPECT_EQ(AlertsCanvas::Instance(), nullptr);
  AlertsCanvas::ShowPopUp("Lost", "x", "Okay", std::string("cause"), {});
  AlertsCanvas::HidePopUp();
  EXPECT_TRUE(log.Contains("No alert canvas to show the pop-up \"Lost\""));
  // The event is still sent for the lost pop-up. HidePopUp does nothing harmful without a canvas.
  EXPECT_EQ(analytics.Events.size(), 1u);
}

}  // namespace
}  // namespace ScreensTests
