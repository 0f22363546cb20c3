// Rewarded videos through the stand-in SDK, and offerwall claims against the
// local backend.
#include "backend/ads/orr_ads.h"

#include <gtest/gtest.h>

#include "backend/login/backend_login.h"
#include "backend/save_game.h"
#include "server/production/production_module.h"
#include "services/ads/ads_stand_in.h"
#include "tests/backend/call_layer_fixture.h"

namespace {

using Orrindale::OrrAds;
using Orrindale::Ads::AdsSdk;
using Orrindale::Ads::AdsStandIn;

// An SDK whose events the test fires by hand, in any order.
class ScriptedSdk final : public AdsSdk {
 public:
  int Shows = 0;
  void ShowRewardedVideo(const std::string&) override { ++Shows; }
  void ShowOfferwall() override {}
  void GetOfferwallCredits() override {}
  void SetClientSideCallbacks(bool) override {}
  // Stays false, so in these tests a video becomes ready only through the Available event.
  bool IsRewardedVideoAvailable() const override { return false; }
  void Update(float) override {}
  void Available(bool on) { Fire(AvailabilityChanged, on); }
  void Reward() { Fire(Rewarded, std::string("p")); }
  void Close() { Fire(Closed); }
  void Fail() { Fire(ShowFailed, Orrindale::Ads::AdError{3, "broken"}); }
  // The total is a running sum, not the latest gain, and travels as text. After a claim of 25, a
  // total of 40 leaves 15 to claim; "credits" stays "0" to show that the amount does not come from
  // there.
  void Credit(int total) {
    Fire(OfferwallCredited, std::map<std::string, std::string>{{"credits", "0"}, {"totalCredits", std::to_string(total)}});
  }
};

class OrrAdsTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Scripts::SaveGame::GlobalData = Scripts::GlobalData::NewAccount();
  }
  // The installed SDK is owned by AdsSdk, so the raw pointers kept by the tests are valid until it
  // is removed here.
  void TearDown() override {
    AdsSdk::Install(nullptr);
    Scripts::SaveGame::ClearRecords();
    EngineTest::TearDown();
  }
  // The SDK has to be installed before this call, because the service attaches to it when Start
  // runs in the first frame.
  OrrAds* MakeAds() {
    ads = Engine::SceneObject::Create("OrrAds")->AddComponent<OrrAds>();
    Frames(1);  // Start initialises; the stand-in reports its fill
    return ads;
  }
  // Shows a video and records each answer.
  void Show() {
    ads->ShowReward([this](bool r) { answers.push_back(r); }, "IdleEarnings");
  }

  OrrAds* ads = nullptr;
  std::vector<bool> answers;
};

TEST_F(OrrAdsTest, AWatchedVideoAnswersTrueOnALaterFrame) {
  auto standIn = std::make_unique<AdsStandIn>();
  // At 0.1 s a frame, 0.25 s of video is still running after the first frame and over by the
  // third, so the answer is due within the four frames stepped below.
  standIn->VideoSeconds = 0.25f;
  AdsSdk::Install(std::move(standIn));
  MakeAds();
  ASSERT_TRUE(ads->IsReady());
  Show();
  EXPECT_TRUE(answers.empty()) << "never from inside ShowReward";
  Frames(1);
  EXPECT_TRUE(answers.empty()) << "the video is still running";
  Frames(3);
  EXPECT_EQ(answers, std::vector<bool>{true});
  Frames(5);
  EXPECT_EQ(answers.size(), 1u) << "answered once";
}

TEST_F(OrrAdsTest, AVideoClosedEarlyAnswersFalseAfterTheGrace) {
  auto standIn = std::make_unique<AdsStandIn>();
  // Far longer than the test runs, so the video can end only through CloseEarly.
  standIn->VideoSeconds = 30;
  AdsStandIn* raw = standIn.get();
  AdsSdk::Install(std::move(standIn));
  MakeAds();
  Show();
  Frames(2);
  raw->CloseEarly();
  Frames(2);
  EXPECT_TRUE(answers.empty()) << "a reward event may still trail the close";
  // Together with the two frames above this is 1.4 s after the close. The grace therefore has to
  // last more than 0.2 s and be over by then.
  Frames(12);  // 1.2 s of 0.1 s frames
  EXPECT_EQ(answers, std::vector<bool>{false}) << "not left waiting for ever";
}

TEST_F(OrrAdsTest, RewardAndCloseInEitherOrderAnswerTrueAndFailureAnswersFalse) {
  auto sdk = std::make_unique<ScriptedSdk>();
  ScriptedSdk* raw = sdk.get();
  AdsSdk::Install(std::move(sdk));
  MakeAds();
  raw->Available(true);

  Show();
  raw->Reward();
  raw->Close();
  // The answer is delivered in a later frame, so each show is settled before the next begins.
  Frames(1);
  Show();
  // A close alone does not decide the answer: the reward that follows it still makes it true. This
  // is what the grace period is for.
  raw->Close();
  raw->Reward();
  Frames(1);
  Show();
  raw->Fail();
  Frames(1);
  EXPECT_EQ(answers, (std::vector<bool>{true, true, false}));
}

TEST_F(OrrAdsTest, NoVideoReadyAnswersFalseAtOnceAndShowsNothing) {
  TestSupport::LogCapture log;
  auto sdk = std::make_unique<ScriptedSdk>();
  ScriptedSdk* raw = sdk.get();
  AdsSdk::Install(std::move(sdk));
  MakeAds();
  Show();
  // No frame has run since Show, so this refusal comes from inside ShowReward, unlike the answer
  // to a video that was really shown.
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(raw->Shows, 0);
  EXPECT_TRUE(log.Contains("REWARD AD: Reward wasn't loaded!"));
}

TEST_F(OrrAdsTest, EveryHandlerIsGoneWhenTheServiceIsDestroyed) {
  auto sdk = std::make_unique<ScriptedSdk>();
  ScriptedSdk* raw = sdk.get();
  AdsSdk::Install(std::move(sdk));
  MakeAds();
  EXPECT_EQ(raw->HandlerCount(), 11u);
  // Destroys at once rather than at the end of a frame, so the handler count can be read on the
  // next line.
  Engine::Scene::DestroyImmediate(ads->GetSceneObject());
  EXPECT_EQ(raw->HandlerCount(), 0u) << "no handler survives a reload";
  // A handler still attached would run on the destroyed component here.
  raw->Available(true);
  raw->Credit(50);  // nothing left to call
}

// Offerwall claims through the call layer and the real server.
class OfferwallTest : public BackendTests::CallLayerTest {
 protected:
  void SetUp() override {
    CallLayerTest::SetUp();
    auto sdk = std::make_unique<ScriptedSdk>();
    sdk_ = sdk.get();
    // Installed before the component is created below, so the service attaches to this SDK and the
    // test can fire its events through sdk_.
    AdsSdk::Install(std::move(sdk));
    player = LoginCustom("offerwall-player");
    Engine::SceneObject::Create("Login")->AddComponent<Backend::BackendLogin>();
    UseFunctionHost(server.FunctionUrl());
    hooks->World.HasActiveWorldData = true;
    hooks->World.Id = "main";
    hooks->World.ConfigId = "main";
    Scripts::SaveGame::GlobalData = Scripts::GlobalData::NewAccount();
    auto& h = OrrAds::Calls();
    // Keeps the currency and amount of each grant, so the size of sprayed is the number of claims
    // that paid out.
    h.QueueCurrencySpray = [this](int, int amount, const std::string& currency, const std::string&) {
      sprayed.emplace_back(currency, amount);
    };
    h.QueueToast = [this](const std::string&, const std::string& text, const std::string&) { toasts.push_back(text); };
    h.CurrencyDisplayName = [](const std::string&) { return std::string("Cash"); };
    ads = Engine::SceneObject::Create("OrrAds")->AddComponent<OrrAds>();
    Frames(1);
  }
  void TearDown() override {
    // These hooks capture the fixture, so they are cleared before it goes away.
    OrrAds::Calls() = {};
    AdsSdk::Install(nullptr);
    Scripts::SaveGame::ClearRecords();
    CallLayerTest::TearDown();
  }
  // Records the total on the server only, while sdk_->Credit tells only the device. A claim pays
  // out when both have happened, and the two tests below differ in just that.
  void Credit(int64_t total) {
    ASSERT_TRUE(server.RunInTransaction(
        [&](Engine::Sql::Database& db) { return Server::ProductionModule::CreditOfferwall(db, player, total); }));
  }

  ScriptedSdk* sdk_ = nullptr;
  OrrAds* ads = nullptr;
  std::string player;
  std::vector<std::pair<std::string, int>> sprayed;
  std::vector<std::string> toasts;
};

TEST_F(OfferwallTest, ACreditRepeatedDuringTheClaimIsClaimedOnce) {
  Credit(25);
  sdk_->Credit(25);
  Frames(1);  // the claim is sent
  EXPECT_TRUE(sprayed.empty()) << "nothing is shown or deposited before the server grants it";
  sdk_->Credit(25);  // the network reports the same total again while the claim is unanswered
  Frames(1);
  // The repeated 25 is no higher than the 25 already being claimed, so no second claim is raised.
  // Comparing with the saved total, still 0 at this point, would claim it twice.
  EXPECT_FALSE(ads->process) << "measured against the claim in flight";
  ASSERT_TRUE(RunUntil([&] { return !sprayed.empty(); }, 100));
  Frames(5);
  EXPECT_EQ(sprayed, (std::vector<std::pair<std::string, int>>{{"HA", 25}}));
  EXPECT_EQ(toasts, std::vector<std::string>{"Got 25 Cash!"});
  EXPECT_EQ(Scripts::SaveGame::GlobalData->TotalOfferwallCredits, 25);
  EXPECT_TRUE(hooks->PopUps.empty());

  sdk_->Credit(25);
  Frames(3);
  EXPECT_EQ(sprayed.size(), 1u) << "a total equal to the recorded one claims nothing";
  Credit(40);
  sdk_->Credit(40);
  ASSERT_TRUE(RunUntil([&] { return sprayed.size() == 2; }, 100));
  // The second claim pays the difference between the totals, 40 - 25 = 15.
  EXPECT_EQ(sprayed[1].second, 15);
  EXPECT_EQ(Scripts::SaveGame::GlobalData->TotalOfferwallCredits, 40);
}

TEST_F(OfferwallTest, ACreditTheServerNeverSawGrantsNothing) {
  sdk_->Credit(99);  // the device claims credits the network never reported to the server
  ASSERT_TRUE(RunUntil([&] { return !hooks->PopUps.empty(); }, 100));
  EXPECT_TRUE(sprayed.empty());
  // The saved total moves only on a grant. Had 99 been stored here, later real credits up to that
  // total would never be claimed.
  EXPECT_EQ(Scripts::SaveGame::GlobalData->TotalOfferwallCredits, 0) << "stays claimable";
}

}  // namespace
