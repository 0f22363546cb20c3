// The watchdog's "Send Report" through the real mail handler: with the
// backend gone the snapshot upload fails, so the mail never claims "Snapshot
// Sent", carries the logs instead, and "Email Failure" offers a retry that
// mails without a snapshot.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/login/backend_login.h"
#include "core/game.h"
#include "core/loading_blockers.h"
#include "engine/ui/button.h"
#include "screens/overlays/alerts_canvas.h"
#include "server/local_server.h"
#include "services/sdks/url_opener.h"
#include "tests/e2e/game_harness.h"

namespace {

using Vidhouse::GameApp;

void PressPopUpButton() {
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  ASSERT_TRUE(alerts && alerts->Button);
  alerts->Button->OnClick.Invoke();
}

std::vector<std::string> MailLinks() {
  std::vector<std::string> mails;
  for (const auto& url : Orrindale::Sdk::UrlOpener::Opened())
    if (url.rfind("mailto:", 0) == 0) mails.push_back(url);
  return mails;
}

TEST(SupportMailUpload, AFailedSnapshotUploadNeverClaimsItWasSentAndOffersARetry) {
  TestSupport::TempDir data;
  TestSupport::TempDir serverDir;
  Server::LocalServer server;
  Server::ServerSettings settings;
  settings.DatabasePath = (serverDir.Path() / "backend.sqlite").string();
  settings.ContentFolder = E2E::ContentDir().string();
  settings.NowMs = E2E::SharedClockMs;
  settings.ConfigFolder = (E2E::SourceDir() / "content" / "config").string();
  ASSERT_TRUE(server.Start(settings, {}));
  Vidhouse::GameOptions options;
  options.BackendUrl = server.BaseUrl();
  {
    E2E::GameSession warm(data.Path(), options);  // a warm package cache: no download prompt, so the watchdog shows
    ASSERT_TRUE(warm.ReachMainWorld());
  }
  E2E::GameSession session(data.Path(), options);
  Orrindale::Sdk::UrlOpener::Clear();
  Scripts::LoadingBlockers::RegisterLoader("Waiting For Test...", [] { return false; });
  ASSERT_TRUE(session.StepUntil([] { return GameApp::LastPopUpCause() == "loading-fail"; }, 45 * 60));
  ASSERT_FALSE(Backend::BackendClient::CurrentSession().PlayerId.empty()) << "the report would go without a snapshot";
  // The watchdog's report takes the mail path while start-up has not got the
  // player's id (a signed-in player gets the settings' support page instead).
  Scripts::Game::Calls().BackendPlayerId = [] { return std::string(); };

  server.Stop();
  PressPopUpButton();
  ASSERT_TRUE(session.StepUntil([] { return GameApp::LastPopUpCause() == "snapshot-fail"; }, 60 * 60));
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  EXPECT_EQ(alerts->Title->GetText(), "Email Failure");
  std::vector<std::string> mails = MailLinks();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].find("Snapshot%20Sent"), std::string::npos) << mails[0];
  EXPECT_EQ(mails[0].find("Snapshot Sent"), std::string::npos) << mails[0];

  PressPopUpButton();  // the retry mails at once, without a snapshot
  session.Frames(2);
  mails = MailLinks();
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[1].find("Snapshot%20Sent"), std::string::npos) << mails[1];
}

}  // namespace
