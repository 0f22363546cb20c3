// SDK start-up with the stand-ins: blockers that always clear, SDK failures
// that only log, the conversion event, deep links and the covered game.
#include <gtest/gtest.h>

#include "backend/analytics/attribution_callbacks.h"
#include "backend/analytics/orr_analytics.h"
#include "core/loading_blockers.h"
#include "core/neighbour_services.h"
#include "core/sdks/sdk_initialization.h"
#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "services/sdks/ads_sdk.h"
#include "services/sdks/analytics_sdk.h"
#include "services/sdks/attribution_sdk.h"
#include "services/sdks/social_sdk.h"
#include "tests/support/test_support.h"

namespace {

using Scripts::LoadingBlockers;
using Scripts::SDKs::SdkInitialization;
namespace Sdk = Orrindale::Sdk;

// The fields follow the order of the first four ShowPopUp arguments, which the recorder relies on
// when it fills one by position. The actions are not kept.
struct PopUpRecord {
  std::string Title, Text, Button, Cause;
};

// Writes into a list that belongs to the fixture, so it has to be uninstalled before the fixture
// is destroyed; ResetAll in TearDown sees to that.
class RecordingScreens : public Scripts::ScreenServices {
 public:
  explicit RecordingScreens(std::vector<PopUpRecord>* out) : out_(out) {}
  void ShowPopUp(const std::string& header, const std::string& text, const std::string& button, const std::string& cause,
                 Scripts::Action, const std::string&, Scripts::Action) override {
    out_->push_back({header, text, button, cause});
  }

 private:
  std::vector<PopUpRecord>* out_;
};

class SdkInitializationTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    LoadingBlockers::Clear();
    Sdk::AnalyticsSdk::Reset();
    Sdk::AttributionSdk::Reset();
    Sdk::DeepLinkSdk::Reset();
    Sdk::SocialSdk::Reset();
    Sdk::AdsSdk::Reset();
    Orrindale::OrrAnalytics::ResetForTests();
    SdkInitialization::ResetForTests();
    // Emptied first so that no hook of an earlier test survives. The two set here capture this
    // fixture, which is why TearDown empties them again.
    SdkInitialization::Calls() = {};
    SdkInitialization::Calls().GameReady = [this] { return ready; };
    SdkInitialization::Calls().InitializeRewardedAds = [this] { ++adsStarted; };
    Scripts::Neighbours::Install(std::unique_ptr<Scripts::ScreenServices>(new RecordingScreens(&popUps)));
    // Keeps only the event names, in the order they were sent. The returned id is what TearDown
    // needs to remove the sink, which also captures the fixture.
    sink = Orrindale::OrrAnalytics::AddSink([this](const std::string& name, const auto&) { events.push_back(name); });
    Engine::Time::SetTimeScale(1);
  }
  void TearDown() override {
    Orrindale::OrrAnalytics::RemoveSink(sink);
    Scripts::Neighbours::ResetAll();
    SdkInitialization::Calls() = {};
    LoadingBlockers::Clear();
    // A test that ends with the game covered would leave the time scale at 0 for the next one.
    Engine::Time::SetTimeScale(1);
    EngineTest::TearDown();
  }
  // The keys are set before Initialize, which passes them on to the SDKs. Each call makes a new
  // component on a new scene object, so a second call in one test plays the part of a reload.
  SdkInitialization* Start(const std::string& key = "dev-key") {
    auto* sdks = Engine::SceneObject::Create("SdkInitialization")->AddComponent<SdkInitialization>();
    sdks->AttributionDeveloperKey = key;
    sdks->AndroidAdsAppKey = "ads-key";
    sdks->Initialize();
    return sdks;
  }
  size_t Count(const std::string& name) const { return std::count(events.begin(), events.end(), name); }

  bool ready = false;
  int adsStarted = 0;
  std::vector<PopUpRecord> popUps;
  std::vector<std::string> events;
  int sink = 0;
};

TEST_F(SdkInitializationTest, AColdStartWithTheStandInsClearsEveryBlocker) {
  auto* sdks = Start();
  EXPECT_FALSE(LoadingBlockers::IsReady());  // the answers come later
  // Counted before any frame has run, so both blockers are registered during Initialize itself and
  // the loading screen cannot slip past them.
  EXPECT_EQ(LoadingBlockers::AllLoaders().size(), 2u);
  Frames(2);
  EXPECT_TRUE(LoadingBlockers::IsReady()) << LoadingBlockers::LastChecked();
  EXPECT_TRUE(sdks->AnalyticsSdkInitialized);
  EXPECT_TRUE(Sdk::SocialSdk::Activated());
  EXPECT_EQ(adsStarted, 1);  // the rewarded-ad service before the ads SDK
  EXPECT_TRUE(Sdk::AdsSdk::Initialized());
  EXPECT_EQ(Sdk::AdsSdk::AppKey(), "ads-key");
  EXPECT_TRUE(Sdk::AttributionSdk::Initialized());
  EXPECT_TRUE(Sdk::DeepLinkSdk::Initialized());
}

// A blocker waits for an answer, not for a success. The analytics check and the social start both
// fail here, yet two frames clear the blockers just as in a good start.
TEST_F(SdkInitializationTest, FailedSdksOnlyLogAndTheirBlockersStillClear) {
  Sdk::AnalyticsSdk::SetCheckResult(Sdk::DependencyStatus::UnavailableMissing);
  Sdk::SocialSdk::SetStartFails(true);
  TestSupport::LogCapture log;
  auto* sdks = Start("");
  Frames(2);
  EXPECT_TRUE(LoadingBlockers::IsReady());
  EXPECT_FALSE(sdks->AnalyticsSdkInitialized);
  EXPECT_EQ(sdks->AnalyticsSdkAppInst, 0);
  EXPECT_FALSE(Sdk::SocialSdk::Activated());
  EXPECT_TRUE(log.Contains("UnavailableMissing"));
  EXPECT_TRUE(log.Contains("Failed to Initialize the Social SDK"));
  EXPECT_TRUE(log.Contains("Missing developer key"));
  EXPECT_TRUE(Sdk::AttributionSdk::Initialized());  // still started, with the empty key
  EXPECT_EQ(Sdk::AttributionSdk::DeveloperKey(), "");
}

TEST_F(SdkInitializationTest, AnSdkThatNeverAnswersKeepsItsBlockerWithItsText) {
  Sdk::AnalyticsSdk::SetNeverAnswers(true);
  Start();
  Frames(50);
  EXPECT_FALSE(LoadingBlockers::IsReady());
  // Two blockers were registered and one is left, so the silent SDK does not hold up the other
  // one.
  EXPECT_EQ(LoadingBlockers::NotReady(), (std::vector<std::string>{"Initializing Analytics..."}));
}

TEST_F(SdkInitializationTest, ConversionDataBeforeReadyIsReportedOnceWhenTheGameIsReady) {
  Start();
  Frames(3);
  EXPECT_TRUE(Scripts::SDKs::AttributionCallbacks::ReceivedConversionData);
  EXPECT_TRUE(Scripts::SDKs::AttributionCallbacks::Organic);
  // The data is already in, but the event is held back while ready is false.
  EXPECT_EQ(Count("received_conversion_data"), 0u);
  ready = true;
  Frames(1);
  EXPECT_EQ(Count("received_conversion_data"), 1u);
  // A reload starts the SDKs again: the event is not sent twice.
  Start();
  Frames(5);
  EXPECT_EQ(Count("received_conversion_data"), 1u);
}

TEST_F(SdkInitializationTest, NoConversionDataNoEvent) {
  Sdk::AttributionSdk::SetInstallStatus("");
  // Ready from the start, so the missing event cannot be put down to the game not being ready.
  ready = true;
  Start();
  Frames(10);
  EXPECT_EQ(Count("received_conversion_data"), 0u);
}

TEST_F(SdkInitializationTest, ADeepLinkBeforeReadyShowsItsPopUpOnTheFirstReadyFrame) {
  // The link is resolved before the SDKs even start. The pop-up text drops the line break, the tab
  // and the control character at its end, keeps the markup as it is and writes the flag as "True".
  Sdk::DeepLinkSdk::ResolveLink("vidhouse://open?a=1&b=<b>x</b>\n\t\x01", "{\"ref\":\"friend\"}", true);
  Start();
  Frames(10);
  EXPECT_TRUE(popUps.empty());
  ready = true;
  Frames(1);
  ASSERT_EQ(popUps.size(), 1u);
  EXPECT_EQ(popUps[0].Title, "Deep Link!");
  EXPECT_EQ(popUps[0].Text, "Link Params: vidhouse://open?a=1&b=<b>x</b>, {\"ref\":\"friend\"}, True");
  EXPECT_EQ(popUps[0].Button, "Ok");
  EXPECT_EQ(popUps[0].Cause, "");
  // A huge link is cut for the pop-up.
  Sdk::DeepLinkSdk::ResolveLink(std::string(100000, 'x'), "", false);
  Frames(1);
  ASSERT_EQ(popUps.size(), 2u);
  // The text stays under 400 characters although the link has 100000. The game is still ready, so
  // this pop-up needs only one frame.
  EXPECT_LT(popUps[1].Text.size(), 400u);
}

TEST_F(SdkInitializationTest, TheCoveredGameStopsTimeUntilShownResumedOrTimedOut) {
  auto* sdks = Start();
  Frames(2);
  // False means the game is hidden and true that it is shown again, so the time scale goes to 0
  // and then back to 1.
  Sdk::SocialSdk::CoverGame(false);
  EXPECT_EQ(Engine::Time::TimeScale(), 0);
  Sdk::SocialSdk::CoverGame(true);
  EXPECT_EQ(Engine::Time::TimeScale(), 1);

  Sdk::SocialSdk::CoverGame(false);  // its "shown" callback is lost
  // Going into the background does not lift the cover. Only the resume does, and that makes up for
  // the lost callback.
  sdks->OnApplicationPause(true);
  EXPECT_EQ(Engine::Time::TimeScale(), 0);
  sdks->OnApplicationPause(false);
  EXPECT_EQ(Engine::Time::TimeScale(), 1);
  EXPECT_TRUE(Sdk::AdsSdk::Initialized());
  EXPECT_FALSE(Sdk::AdsSdk::Paused());

  Sdk::SocialSdk::CoverGame(false);
  // Stops five frames short of the timeout, where time must still stand. The next ten frames end
  // about five past it, so rounding in the division cannot decide the result.
  Frames(static_cast<int>(SdkInitialization::CoverTimeoutSeconds / FrameTime) - 5);
  EXPECT_EQ(Engine::Time::TimeScale(), 0);
  Frames(10);
  EXPECT_EQ(Engine::Time::TimeScale(), 1);
  EXPECT_FALSE(sdks->GameCovered());
}

}  // namespace
