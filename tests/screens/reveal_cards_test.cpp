// Item cards of the reveal: the bar at the top rank, a vanity card, a new
// card's bar, and a progress animation cancelled half-way.
#include "screens/crate_reveal/reveal_cards.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "presentation/effects/count_up_helper.h"
#include "screens/crate_reveal/crate_reveal_builder.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/overlays/system_overlays.h"
#include "screens/window_manager.h"
#include "tests/core/items_fixture.h"
#include "toolkit/object_pool.h"

namespace ScreensTests {
namespace {

using Scripts::CrateReveal::GearItemCard;

// Tests a card copied from the revealer's own template, so its widgets are wired as they are in
// the reveal. The pool and the count-up helper are created before the windows and the card.
class RevealCardsTest : public CoreTests::ItemsFixture {
 protected:
  void SetUp() override {
    ItemsFixture::SetUp();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    auto* services = Engine::SceneObject::Create("CardServices");
    services->AddComponent<Scripts::Orrindale::ObjectPool>();
    services->AddComponent<Scripts::CountUpHelper>();
    Engine::SceneObject* world = Engine::SceneObject::Create("ActiveWorld-Test");
    world->AddComponent<Engine::Canvas>();
    auto* manager = Scripts::UI::BuildWindowLayer(world);
    auto* window = Scripts::CrateReveal::BuildCrateRevealer(manager->GetSceneObject());
    Engine::SceneObject* o = Engine::Scene::Instantiate(*window->GearCardTemplate, world);
    o->SetActive(true);
    card = o->GetComponent<GearItemCard>();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the card
    // without checking it.
    ASSERT_NE(card, nullptr);
  }
  // Vidling "vid_a" at `rank` holding `cards` cards (costs: 0, 2 and 5 cards, then the top).
  Scripts::ItemInstance Item(int rank, int cards, bool vanity = false) {
    Scripts::ItemInstance item;
    item.ItemId = "vid_a";
    item.Definition = config->Managers.at("vid_a");
    // An empty AffectId is what makes the item a vanity one.
    item.Definition.AffectId = vanity ? "" : "gen_a";
    item.Rank = rank;
    item.ItemCount = cards;
    return item;
  }
  std::string Progress() const { return card->ProgressText->GetText(); }
  GearItemCard* card = nullptr;
};

// One card is the item itself and does not count towards the next rank: 9 cards show 8 spare, 2
// show "1/2". A fresh grant is held back: 3 cards of which 2 are new start at "0/2".
TEST_F(RevealCardsTest, BarByRankAndKind) {
  struct Case {
    const char* name;
    int rank, cards, amount;
    bool vanity;
    std::string text;  // progress text; "" when the bar is hidden
    float fill;
  };
  const std::vector<Case> cases = {
      {"top rank: the spare count without a slash", 3, 9, 0, false, "8", 1.f},
      {"half-way to the next rank", 1, 2, 0, false, "1/2", 0.5f},
      {"exactly the cards needed", 1, 3, 0, false, "2/2", 1.f},
      {"a new card starts at zero", 1, 3, 2, false, "0/2", 0.f},
      {"vanity: only its count", 0, 4, 3, true, "", 0.f},
  };
  for (const Case& c : cases) {
    card->SetGear(Item(c.rank, c.cards, c.vanity), true, c.amount);
    const bool barShown = card->ProgressBar->ActiveSelf();
    EXPECT_EQ(barShown, !c.text.empty()) << c.name;
    if (c.vanity) {
      EXPECT_TRUE(card->AmountBg->GetSceneObject()->ActiveSelf()) << c.name;
      // The label shows the amount granted, 3, and not the 4 cards the item holds.
      EXPECT_EQ(card->Amount->GetText(), "x" + std::to_string(c.amount)) << c.name;
      continue;
    }
    EXPECT_EQ(Progress(), c.text) << c.name;
    EXPECT_FLOAT_EQ(card->Fill(), c.fill) << c.name;
    // The complete colour must come with a full bar and be absent otherwise; the top rank counts
    // as full.
    EXPECT_EQ(card->ProgressFill->Colour == card->ProgressBarComplete, c.fill >= 1.f) << c.name;
  }
}

TEST_F(RevealCardsTest, ACancelledAnimationShowsTheFinalFillAndCountAtOnce) {
  card->SetGear(Item(2, 6, false), true, 4);  // five spare cards needed; one before the grant
  // The same numbers as the item: 6 cards are 5 spare, and without the 4 granted it was 1, so the
  // bar runs from 1 to 5.
  card->StartRoutine(card->AnimateProgression(1, 5, 2.f));
  Frames(5);  // half a second in
  EXPECT_LT(card->Fill(), 1.f);
  // The flag is set from outside while the routine is running, so the routine gets two frames to
  // notice it.
  card->CancelAnimation = true;
  Frames(2);
  EXPECT_FLOAT_EQ(card->Fill(), 1.f);
  EXPECT_EQ(Progress(), "5/5");
}

}  // namespace
}  // namespace ScreensTests
