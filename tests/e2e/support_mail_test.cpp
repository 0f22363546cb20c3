// The watchdog's "Send Report" before the login finished: the support mail
// goes with a snapshot; when it fails, the "Email Failure" pop-up offers a
// retry without the snapshot. The mail handler is a stand-in that records the
// calls and fails the first one.
#include <gtest/gtest.h>

#include "core/game.h"
#include "core/loading_blockers.h"
#include "engine/ui/button.h"
#include "screens/overlays/alerts_canvas.h"
#include "tests/e2e/game_harness.h"

namespace {

using Vidhouse::GameApp;

struct MailCall {
  bool Loading;
  bool ForceNoSnapshot;
  bool HasSuccess;
  bool HasFailure;
};

void PressPopUpButton() {
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  ASSERT_TRUE(alerts && alerts->Button);
  alerts->Button->OnClick.Invoke();
}

TEST(SupportMail, AFailedReportMailOffersARetryWithoutTheSnapshot) {
  TestSupport::TempDir data;
  {
    E2E::GameSession warm(data.Path());  // a warm package cache: no download prompt, so the watchdog shows
    ASSERT_TRUE(warm.ReachMainWorld());
  }
  E2E::GameSession session(data.Path());
  std::vector<MailCall> calls;
  auto& hooks = Scripts::Game::Calls();
  hooks.BackendPlayerId = [] { return std::string(); };  // the login has not finished
  hooks.SendSupportMail = [&calls](bool loading, std::function<void()> ok, std::function<void()> failed,
                                   bool forceNoSnapshot) {
    calls.push_back({loading, forceNoSnapshot, static_cast<bool>(ok), static_cast<bool>(failed)});
    if (calls.size() == 1 && failed) failed();
  };
  Scripts::LoadingBlockers::RegisterLoader("Waiting For Test...", [] { return false; });
  ASSERT_TRUE(session.StepUntil([] { return GameApp::LastPopUpCause() == "loading-fail"; }, 45 * 60));
  PressPopUpButton();
  session.Frames(2);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].Loading);
  EXPECT_FALSE(calls[0].ForceNoSnapshot);
  EXPECT_TRUE(calls[0].HasFailure);
  EXPECT_EQ(GameApp::LastPopUpCause(), "snapshot-fail");
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  EXPECT_EQ(alerts->Title->GetText(), "Email Failure");
  EXPECT_EQ(alerts->Subtext->GetText(), "We could not properly send the email! Please retry.");
  PressPopUpButton();
  session.Frames(2);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[1].ForceNoSnapshot);
  EXPECT_FALSE(calls[1].HasSuccess || calls[1].HasFailure);
}

}  // namespace
