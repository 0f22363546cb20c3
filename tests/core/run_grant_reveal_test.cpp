// A run's server grant and the crate its caller started: the grant is
// revealed there, a replay is revealed without being applied, a grant that
// brings nothing closes the crate, and no crate means no reveal.
#include <gtest/gtest.h>

#include "core/gacha.h"
#include "core/prestige_grant.h"
#include "core/reward_presentation.h"
#include "tests/core/items_fixture.h"

namespace {

// Held by the test and by the reveal together: Install takes the reveal over, and the test still
// needs to read what it recorded.
struct Shown {
  std::vector<Scripts::RevealedRewards> Reveals;
  int Cancels = 0;
};

// Records the calls and does nothing else. It leaves the crate's AnimationInProgress flag alone,
// so when a test sees that flag drop, the code under test has lowered it.
class RecordingReveal final : public Scripts::RewardPresentation {
 public:
  explicit RecordingReveal(std::shared_ptr<Shown> s) : s_(std::move(s)) {}
  void DisplayRewards(const Scripts::RevealedRewards& r) override { s_->Reveals.push_back(r); }
  void CancelCrate() override { ++s_->Cancels; }

 private:
  std::shared_ptr<Shown> s_;
};

// The crate is stood in for by the AnimationInProgress flag, which a test raises by hand before
// the grant arrives; the recorded reveals and cancels then show how the grant treated it.
class RunGrantRevealTest : public CoreTests::ItemsFixture {
 protected:
  void SetUp() override {
    ItemsFixture::SetUp();
    gacha = Engine::SceneObject::Create("Rewards")->AddComponent<Scripts::Gacha>();
    Scripts::RewardPresentation::Install(std::make_unique<RecordingReveal>(shown));
  }
  void TearDown() override {
    // The reveal is static, so it is taken out before the rest of the fixture goes.
    Scripts::RewardPresentation::Install(nullptr);
    ItemsFixture::TearDown();
  }
  // Two copies of one card and 7 HA, so a test can follow an item and a currency through the same
  // grant.
  static Backend::GrantItemsResponse Reply() {
    Backend::GrantItemsResponse reply;
    reply.ItemGrantResults = {Backend("vid_a", 2)};
    reply.ItemGrantResults[0].UsesIncrementedBy = 2;
    reply.Currencies = {{"HA", 7}};
    return reply;
  }
  Scripts::Gacha* gacha = nullptr;
  std::shared_ptr<Shown> shown = std::make_shared<Shown>();
};

TEST_F(RunGrantRevealTest, AGrantIsRevealedInTheCrateItsCallerStarted) {
  gacha->AnimationInProgress = true;  // a pack goal or a prestige started the crate
  Scripts::RunGrants::ApplyServerGrant(Reply(), "mission");
  ASSERT_EQ(shown->Reveals.size(), 1u);
  EXPECT_FALSE(shown->Reveals[0].Single) << "the full crate, even for one card";
  EXPECT_EQ(shown->Reveals[0].Items, (Scripts::Gacha::ItemList{{"vid_a", 2}}));
  // The card counts as new because the player owned none before the grant.
  EXPECT_EQ(shown->Reveals[0].NewItems, std::vector<std::string>{"vid_a"});
  EXPECT_EQ(economy->Balance("HA"), 7);
  ASSERT_NE(inventory->GetItem("vid_a"), nullptr) << "the reveal reads the card the grant added";
  EXPECT_EQ(inventory->GetItem("vid_a")->ItemCount, 2);
}

TEST_F(RunGrantRevealTest, WithoutACrateTheGrantLandsWithoutTheWindow) {
  // Lerping goals and every reward type but a pack start no crate.
  Scripts::RunGrants::ApplyServerGrant(Reply(), "mission");
  EXPECT_TRUE(shown->Reveals.empty());
  EXPECT_EQ(economy->Balance("HA"), 7);
}

// RevealServerGrant takes the same reply as ApplyServerGrant but only shows it. The reveal
// arrives, while the balance stays at 0 and the card stays unowned; a replay that also applied the
// reply would pay the player twice.
TEST_F(RunGrantRevealTest, AReplayIsShownAgainButChangesNothing) {
  gacha->AnimationInProgress = true;
  Scripts::RunGrants::RevealServerGrant(Reply());
  ASSERT_EQ(shown->Reveals.size(), 1u);
  EXPECT_EQ(economy->Balance("HA"), 0);
  EXPECT_FALSE(inventory->IsOwned("vid_a"));
}

// With nothing to show, a crate left open would wait for a reveal that does not come. So the grant
// cancels it exactly once and lowers the flag.
TEST_F(RunGrantRevealTest, AGrantOfNothingClosesTheCrate) {
  gacha->AnimationInProgress = true;
  Scripts::RunGrants::ApplyServerGrant({}, "prestige");
  EXPECT_TRUE(shown->Reveals.empty());
  EXPECT_EQ(shown->Cancels, 1);
  EXPECT_FALSE(gacha->AnimationInProgress);
}

TEST_F(RunGrantRevealTest, ASoftLineOfAServerGrantBecomesTheWorldsViews) {
  // The 10 views held beforehand show that the grant adds to the balance and does not replace it:
  // 10 + 375 = 385.
  economy->Deposit("main_Soft", 10);
  Backend::GrantItemsResponse reply;
  reply.Currencies = {{"SOFT", 60}, {"HA", 3}};
  gacha->AnimationInProgress = true;
  Scripts::RunGrants::ApplyServerGrant(reply, "prestige");
  EXPECT_EQ(economy->Balance("main_Soft"), 10 + 375) << "at least 500 x 0.75 views, added";
  EXPECT_EQ(economy->Balance("SOFT"), 0) << "never a currency of its own";
  EXPECT_EQ(economy->Balance("HA"), 3);
  ASSERT_EQ(shown->Reveals.size(), 1u);
  EXPECT_EQ(shown->Reveals[0].Currencies, (Scripts::Gacha::CurrencyList{{"HA", 3}, {"main_Soft", 375}}))
      << "the reveal shows the views";
}

}  // namespace
