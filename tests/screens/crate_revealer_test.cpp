// The crate reveal window: the sequence a grant drives, what each card
// shows, which ids get no card, and that every ending clears the grant's
// animation flag.
#include "screens/crate_reveal/crate_revealer.h"

#include <set>

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "core/gacha.h"
#include "core/game_definitions.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/screen.h"
#include "presentation/effects/count_up_helper.h"
#include "screens/crate_reveal/crate_reveal_builder.h"
#include "screens/overlays/system_overlays.h"
#include "screens/window_manager.h"
#include "toolkit/orr_format.h"
#include "tests/core/items_fixture.h"
#include "toolkit/object_pool.h"

namespace ScreensTests {
namespace {

using Scripts::CrateReveal::CrateRevealer;
using Stage = CrateRevealer::Stage;

// The fixture builds a small scene by hand: services on one object, a canvas with the window
// layer, and the reveal window under it. Tests call DisplayCrate or DisplayRewards, move time on
// with Frames, tap through the headless pointer, and read stage, labels and flags back from the
// window.
class CrateRevealerTest : public CoreTests::ItemsFixture {
 protected:
  void SetUp() override {
    ItemsFixture::SetUp();
    // These systems are reached through static calls, so what one test leaves in them would carry
    // into the next. They are reset before anything is installed, so that no reset can undo the
    // setup.
    Engine::Screen::Reset();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    Engine::Input::Reset();
    Engine::EventSystem::Reset();
    input = Engine::Input::UseHeadless();
    Engine::EventSystem::InstallSystem();
    auto* services = Engine::SceneObject::Create("RevealServices");
    services->AddComponent<Scripts::Orrindale::ObjectPool>();
    services->AddComponent<Scripts::CountUpHelper>();
    gacha = services->AddComponent<Scripts::Gacha>();
    auto* definitions = services->AddComponent<Scripts::UI::GameDefinitions>();
    // Each display name is the code itself, which lets a test compare a label with an id. The
    // description keeps two placeholders for the window to fill.
    for (const char* code : {"HA", "main_Soft", "SC"}) {
      auto def = std::make_shared<Scripts::AssetDefinitions::CurrencyDefinition>();
      def->DisplayName = code;
      def->Description = "Spend {currency} on {hard}";
      definitions->Currencies[code] = def;
    }
    Engine::SceneObject* world = Engine::SceneObject::Create("ActiveWorld-Test");
    world->Rect.Stretch();
    world->AddComponent<Engine::Canvas>();
    manager = Scripts::UI::BuildWindowLayer(world);
    window = Scripts::CrateReveal::BuildCrateRevealer(manager->GetSceneObject());
    manager->Initialize();
  }
  void TearDown() override {
    // Tweens go first, while the objects they move still exist; the base class then takes the
    // world down.
    Engine::Tweens::Clear();
    ItemsFixture::TearDown();
    Engine::Input::SetSource(nullptr);
    Engine::Input::Reset();
  }
  void Tap() {
    // Press and release each get a frame of their own, so code that looks once per frame sees
    // both. A tap therefore costs two frames, which matters in the tests that count frames.
    input->PressPointer({10, 10});
    Frames(1);
    input->ReleasePointer({10, 10});
    Frames(1);
  }
  // Taps until the window closes; returns the taps it took.
  int TapThrough(int limit = 60) {
    int taps = 0;
    for (; taps < limit && window->IsOpen; ++taps) {
      // Eight frames carry a card past its opening moments, in which a tap is ignored. Without the
      // wait the returned number would include lost taps.
      Frames(8);
      Tap();
    }
    // Gives the closing window time to finish. If the window never closes, the result is just the
    // limit, so callers check IsOpen as well.
    Frames(10);
    return taps;
  }
  std::string AmountText() const { return window->Amount->GetText(); }
  std::string CardsLeft() const { return window->CardsLeft->GetText(); }
  Scripts::RevealedRewards Rewards(Scripts::Gacha::ItemList items, Scripts::Gacha::CurrencyList currencies,
                                   bool single = false) {
    Scripts::RevealedRewards r;
    r.Items = std::move(items);
    r.Currencies = std::move(currencies);
    r.Single = single;
    return r;
  }

  std::shared_ptr<Engine::HeadlessInput> input;
  Scripts::Gacha* gacha = nullptr;
  Scripts::UI::WindowManager* manager = nullptr;
  CrateRevealer* window = nullptr;
};

TEST_F(CrateRevealerTest, SingleCurrencyShowsOneCardWithoutCrateOrOverview) {
  window->DisplayRewards(Rewards({}, {{"HA", 25}}, true));
  Frames(3);
  EXPECT_TRUE(window->IsOpen);
  EXPECT_EQ(window->CurrentStage(), Stage::Currencies) << "no crate to open in single mode";
  // The counter tells how many cards follow the one on screen: one in the grant, one shown, none
  // left.
  EXPECT_EQ(CardsLeft(), "0");
  TapThrough();
  EXPECT_FALSE(window->IsOpen);
  EXPECT_TRUE(window->PrestigeDropDone);
}

TEST_F(CrateRevealerTest, TapsShortenTheCountButTheNextCardNeedsItsOwnTap) {
  window->DisplayRewards(Rewards({}, {{"HA", 1000}, {"SC", 40}}, true));
  Frames(2);
  EXPECT_EQ(CardsLeft(), "1");
  Tap();  // within the first 0.25 s of the card: ignored
  Frames(4);
  EXPECT_EQ(window->CardIndex(), 0);
  EXPECT_NE(AmountText(), "+1 000") << "still counting";
  Tap();  // during the count: the final amount at once
  Frames(1);
  EXPECT_EQ(AmountText(), "+" + Scripts::Orrindale::Orr::FormatDouble(1000, 4, 2, " ", false));
  EXPECT_EQ(AmountText(), "+1.00 K");
  EXPECT_EQ(window->CardIndex(), 0) << "one tap never ends two waits";
  // The first accepted tap only ended the count. The card then waits again, and a further tap
  // moves the index from 0 to 1.
  Frames(5);
  Tap();
  Frames(2);
  EXPECT_EQ(window->CardIndex(), 1);
}

// The cards' moves are made once and replayed: every later reveal must bring
// each card in again (scale 1, opaque) and count its own amount.
TEST_F(CrateRevealerTest, ALaterRevealReplaysEachCardsEntranceAndCountsItsOwnAmount) {
  // The second amount is above the first and the third below it, so a value kept from an earlier
  // reveal would show as a wrong final text.
  const double amounts[] = {25, 40, 7};
  for (double amount : amounts) {
    SCOPED_TRACE(amount);
    window->DisplayRewards(Rewards({}, {{"HA", amount}}, true));
    // The entrance lands and the amount counts: several texts on the way to the final one.
    std::set<std::string> shown;
    const auto& card = window->CurrencyCards.at(0).Ui;
    bool landed = false;
    for (int i = 0; i < 100 && window->CurrentStage() == Stage::Currencies; ++i) {
      Frames(1);
      shown.insert(AmountText());
      // Scale and alpha must both be exactly 1 in the same frame; after that landed stays true
      // whatever later frames show.
      landed |= card.Root()->Rect.LocalScale.x == 1.f && card.Group->Alpha == 1.f;
    }
    EXPECT_TRUE(landed) << "the card did not come in";
    // A jump to the result would give at most a start text and an end text, so a third text proves
    // a value in between.
    EXPECT_GE(shown.size(), 3u) << "the amount did not count";
    EXPECT_EQ(AmountText(), "+" + Scripts::Orrindale::Orr::FormatDouble(amount, 4, 2, " ", false));
    TapThrough();
    ASSERT_FALSE(window->IsOpen);
  }
}

TEST_F(CrateRevealerTest, IdsThatAreNoCardGetNoCardAndDoNotLowerTheCounter) {
  inventory->AddLocalItems(Scripts::Gacha::ItemList{{"biz_a", 1}}, true);
  // "ghost" is in no table; "vid_a" is in the tables but not held.
  window->DisplayRewards(Rewards({{"ghost", 3}, {"vid_fest", 0}, {"biz_a", 1}}, {}, true));
  Frames(3);
  // Three entries came and one card is on screen, so 3 - 1 = 2, although ghost and vid_fest were
  // passed over.
  EXPECT_EQ(CardsLeft(), "2") << "the counter counts only from the grant's total";
  TapThrough();
  EXPECT_FALSE(window->IsOpen);
}

TEST_F(CrateRevealerTest, CurrencyWithoutDefinitionIsLeftOutNotFatal) {
  window->DisplayRewards(Rewards({}, {{"NOPE", 5}, {"HA", 2}}, true));
  Frames(3);
  // Currencies differ from items here: NOPE is not in the total either. Two entries less the
  // dropped one leave one, and that one is on screen.
  EXPECT_EQ(CardsLeft(), "0");
  EXPECT_EQ(TapThrough(), 2) << "one card: a tap ends its count, the next moves on";
}

TEST_F(CrateRevealerTest, SoftStandsForTheWorldsSoftCurrency) {
  window->DisplayRewards(Rewards({}, {{"SOFT", 7}}, true));
  Frames(3);
  ASSERT_FALSE(window->CurrencyCards.empty());
  EXPECT_EQ(window->CurrencyCards[0].Name->GetText(), "main_Soft");
  // The first placeholder takes the name of the card's own currency and the second that of HA, so
  // SOFT has to be resolved before the text is filled.
  EXPECT_EQ(window->Description->GetText(), "Spend main_Soft on HA");
}

TEST_F(CrateRevealerTest, FullRevealRunsCrateCardsAndOverviewThenClearsTheGrantsFlag) {
  inventory->AddLocalItems(Scripts::Gacha::ItemList{{"vid_a", 3}, {"biz_a", 1}}, true);
  gacha->AnimationInProgress = true;
  window->DisplayCrate("CommonCrate", [this] { gacha->AnimationInProgress = false; });
  Frames(2);
  EXPECT_EQ(window->CurrentStage(), Stage::Entering);
  Frames(8);
  EXPECT_EQ(window->CurrentStage(), Stage::Idling);
  window->DisplayRewards(Rewards({{"vid_a", 2}, {"biz_a", 1}}, {{"HA", 5}}));
  Frames(3);
  EXPECT_EQ(CardsLeft(), "2");
  bool sawOverview = false;
  for (int i = 0; i < 60 && window->IsOpen; ++i) {
    Frames(8);
    sawOverview |= window->CurrentStage() == Stage::Overview;
    if (sawOverview) {
      // Counted before the tap, because a tap in the overview closes the window and empties the
      // grid. The three children stand for vid_a, biz_a and HA.
      EXPECT_EQ(window->CardSummary->ChildCount(), 3);
    }
    Tap();
  }
  Frames(10);
  EXPECT_TRUE(sawOverview);
  EXPECT_FALSE(window->IsOpen);
  EXPECT_FALSE(gacha->AnimationInProgress);
  EXPECT_EQ(window->CardSummary->ChildCount(), 0) << "every card left the grid";
  EXPECT_EQ(Scripts::Orrindale::ObjectPool::Instance()->TakenCount(), 0u) << "pooled cards went back";
}

TEST_F(CrateRevealerTest, EveryHideClearsTheGrantsFlagEvenMidReveal) {
  gacha->AnimationInProgress = true;
  window->DisplayCrate("CommonCrate", [this] { gacha->AnimationInProgress = false; });
  // The rewards come before the crate has finished entering, and Hide cuts in six frames later.
  // The callback given to DisplayCrate must therefore run from the hide, not from the end of the
  // sequence.
  window->DisplayRewards(Rewards({}, {{"HA", 5}, {"SC", 1}}));
  Frames(6);
  window->Hide();
  Frames(10);
  EXPECT_FALSE(gacha->AnimationInProgress);
  EXPECT_TRUE(window->PrestigeDropDone) << "a waiting prestige goes on";
  // A cancelled crate (the grant never came) closes the same way.
  gacha->AnimationInProgress = true;
  window->DisplayCrate("CommonCrate", [this] { gacha->AnimationInProgress = false; });
  Frames(2);
  window->CancelCrate();
  Frames(10);
  EXPECT_FALSE(window->IsOpen);
  EXPECT_FALSE(gacha->AnimationInProgress);
}

TEST_F(CrateRevealerTest, RewardsArrivingAtTheIdlingCrateNeedNoSecondEntrance) {
  window->DisplayCrate("CommonCrate");
  Frames(10);
  ASSERT_EQ(window->CurrentStage(), Stage::Idling);
  window->DisplayRewards(Rewards({}, {{"HA", 5}}));
  Frames(2);
  EXPECT_NE(window->CurrentStage(), Stage::Entering);
  EXPECT_TRUE(window->IsOpen);
  TapThrough();
  EXPECT_FALSE(window->IsOpen);
}

TEST_F(CrateRevealerTest, EachCardSaysWhatCameAndHowMuch) {
  config->Managers["vid_a"].DisplayName = "Ava";
  config->Managers["vid_a"].AffectId = "gen_vlog";
  // The inventory holds three and the grant below brings three, so none was there before and the
  // card counts as new.
  inventory->AddLocalItems(Scripts::Gacha::ItemList{{"vid_a", 3}}, true);
  window->DisplayCrate("CommonCrate");
  Frames(10);
  window->DisplayRewards(Rewards({{"vid_a", 3}}, {{"HA", 1500}}));
  std::set<std::string> banners;
  // Stops at the overview without tapping it, since that tap would close the window and send back
  // the cards whose labels are read below.
  for (int i = 0; i < 60 && window->IsOpen && window->CurrentStage() != Stage::Overview; ++i) {
    Frames(8);
    if (window->NewManagerBanner && window->NewManagerBanner->ActiveInHierarchy())
      banners.insert(window->NewManagerBannerText->GetText());
    Tap();
  }
  ASSERT_EQ(window->CurrentStage(), Stage::Overview);
  std::set<std::string> texts;
  for (const auto& card : window->RevealedCards()) {
    std::vector<Engine::TextLabel*> labels;
    card.Root()->GetComponentsInChildren<Engine::TextLabel>(labels, true);
    for (Engine::TextLabel* label : labels) texts.insert(label->GetText());
  }
  // The cash card: its name and the amount in the game's number format.
  EXPECT_TRUE(texts.count("HA"));
  EXPECT_TRUE(texts.count("+" + Scripts::Orrindale::Orr::FormatDouble(1500, 4, 2, " ", false)));
  // The new vidling's card: its name, the cards received, and the banner that says it is new.
  EXPECT_TRUE(texts.count("Ava"));
  EXPECT_TRUE(texts.count("x3"));
  EXPECT_TRUE(banners.count("New Vidling!"));
  TapThrough();
}

}  // namespace
}  // namespace ScreensTests
