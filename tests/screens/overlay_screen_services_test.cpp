/*
 * Calls the overlays through OverlayScreenServices and reads the result from the widgets that
 * BuildSystemOverlays returned, so the tests cover the path from service call to visible text. The
 * services object is handed no reference to those overlays, so SetUp has to build them before a
 * test uses it. The pop-up test also counts analytics events, and the loading tests check when the
 * progress text is kept and when it is cleared.
 */
#include "screens/overlays/overlay_screen_services.h"

#include <gtest/gtest.h>

#include "screens/overlays/alerts_canvas.h"
#include "screens/overlays/loading_screen.h"
#include "screens/overlays/system_overlays.h"
#include "tests/screens/overlay_test_support.h"
#include "tests/support/test_support.h"

namespace ScreensTests {
namespace {

using Scripts::UI::AlertsCanvas;

class OverlayScreenServicesTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AlertsCanvas::AllowPopups = true;
    overlays = Scripts::UI::BuildSystemOverlays(nullptr);
  }
  void TearDown() override {
    // The switch is static and outlives a test. The pop-up test turns it off, so it is put back
    // for whatever runs next.
    AlertsCanvas::AllowPopups = true;
    EngineTest::TearDown();
  }
  Scripts::UI::SystemOverlays overlays;
  Scripts::UI::OverlayScreenServices services;
  AnalyticsRecorder analytics;
};

TEST_F(OverlayScreenServicesTest, EmptyTextsMeanNoEventAndNoSecondButton) {
  services.ShowPopUp("Connection Error", "x", "Restart", "", {});
  EXPECT_TRUE(analytics.Events.empty());
  EXPECT_FALSE(overlays.Alerts->Button2->GetSceneObject()->ActiveSelf());
  EXPECT_TRUE(services.PopUpShowing());

  services.ShowPopUp("Update Required!", "x", "Okay", "update", {}, "Later", {});
  // The first pop-up recorded nothing, so this single event belongs to the second call, which
  // passed "update".
  ASSERT_EQ(analytics.Events.size(), 1u);
  EXPECT_TRUE(overlays.Alerts->Button2->GetSceneObject()->ActiveSelf());

  services.SetAllowPopups(false);
  services.ShowServerIssuePopUp(false, "playfab-error-Foo", "x");
  // With pop-ups switched off, the server issue must not replace the one already open, so the
  // earlier title is still there.
  EXPECT_EQ(overlays.Alerts->Title->GetText(), "Update Required!");
  services.HidePopUp();
  EXPECT_FALSE(services.PopUpShowing());
}

TEST_F(OverlayScreenServicesTest, LoadingScreenCaptionRoundTrips) {
  services.LoadingScreenInitialize();
  services.LoadingScreenSetLoadingText("Loading World...");
  EXPECT_EQ(services.LoadingScreenText(), "Loading World...");
  services.LoadingScreenSetPlayerId("P1");
  EXPECT_EQ(overlays.Loading->PlayerId->GetText(), "ID: P1");
}

TEST_F(OverlayScreenServicesTest, ALoadThatIsNoDownloadShowsNoDownloadText) {
  services.LoadingScreenInitialize();
  ASSERT_TRUE(overlays.Loading->ProgressText);
  overlays.Loading->ProgressText->SetText("Done!");  // the start's download finished
  services.LoadingScreenSetProgress(0, 0);             // a prestige covers the reload
  EXPECT_EQ(overlays.Loading->ProgressText->GetText(), "");
  EXPECT_EQ(overlays.Loading->CurrentProgress, 0);
}

TEST_F(OverlayScreenServicesTest, TheDownloadsDoneGivesWayToTheNextStepsCaption) {
  services.LoadingScreenInitialize();
  ASSERT_TRUE(overlays.Loading->ProgressText);
  // Still downloading: the bar keeps its percentage under a new caption.
  overlays.Loading->ProgressText->SetText("Loading 40.00 %");
  overlays.Loading->SetProgress(0.4f);
  services.LoadingScreenSetLoadingText("Attempting Social Login...");
  EXPECT_EQ(overlays.Loading->ProgressText->GetText(), "Loading 40.00 %");
  // Downloaded: the next step's caption stands alone.
  overlays.Loading->ProgressText->SetText("Done!");
  // Progress 1 together with "Done!" is the finished state; at 0.4 above, the same caption call
  // left the progress text alone.
  overlays.Loading->SetProgress(1);
  services.LoadingScreenSetLoadingText("Fetching Items...");
  EXPECT_EQ(overlays.Loading->ProgressText->GetText(), "");
  EXPECT_EQ(services.LoadingScreenText(), "Fetching Items...");
}

}  // namespace
}  // namespace ScreensTests
