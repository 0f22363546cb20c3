// The confirm-purchase dialog and the purchase blocker: rows of a bundle, the
// mission's progress and "Collect", "Can't Afford!", a second opening that
// shows only its own rows and action, and a blocker that always closes.
#include "screens/crate_reveal/confirm_purchase.h"

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "core/game_definitions.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "screens/crate_reveal/crate_reveal_builder.h"
#include "screens/crate_reveal/purchase_blocker.h"
#include "screens/overlays/system_overlays.h"
#include "screens/window_manager.h"
#include "tests/core/items_fixture.h"
#include "toolkit/object_pool.h"

namespace ScreensTests {
namespace {

using Scripts::UI::PurchaseBlocker;
using Line = Scripts::Configs::BundleCustomData::RewardDefinition;

// Puts both windows, the catalog and the currency definitions in one world, so a test can open
// either window through the same calls as the game.
class RewardWindowsTest : public CoreTests::ItemsFixture {
 protected:
  void SetUp() override {
    ItemsFixture::SetUp();
    Engine::Screen::Reset();
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    auto* services = Engine::SceneObject::Create("DialogServices");
    services->AddComponent<Scripts::Orrindale::ObjectPool>();
    catalog = services->AddComponent<Scripts::Catalog>();
    auto* definitions = services->AddComponent<Scripts::UI::GameDefinitions>();
    // Only these codes have a definition. A line with another code, such as "NOPE", finds no
    // display name.
    for (const char* code : {"HA", "main_Soft", "SC", "EV"}) {
      auto def = std::make_shared<Scripts::AssetDefinitions::CurrencyDefinition>();
      def->DisplayName = std::string(code) + " coins";
      definitions->Currencies[code] = def;
    }
    Engine::SceneObject* world = Engine::SceneObject::Create("ActiveWorld-Test");
    world->Rect.Stretch();
    world->AddComponent<Engine::Canvas>();
    manager = Scripts::UI::BuildWindowLayer(world);
    Scripts::CrateReveal::BuildRewardWindows(manager->GetSceneObject());
    // The windows must be built before this call, and GetWindow is asked only after it.
    manager->Initialize();
    dialog = manager->GetWindow<ConfirmPurchase>();
    blocker = manager->GetWindow<PurchaseBlocker>();
    ASSERT_TRUE(dialog && blocker);
  }
  void TearDown() override {
    // The calls are static and may refer to a test's locals, so they are emptied after each test.
    ConfirmPurchase::Calls() = {};
    Engine::Tweens::Clear();
    ItemsFixture::TearDown();
  }
  // Turns each active row into "amount|item", so a test can compare all rows in one step. A row
  // without an amount starts with the bar.
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (const auto& row : dialog->ActiveRewards) {
      auto text = [&](const char* name) { return row->FindDescendant(name)->GetComponent<Engine::TextLabel>()->GetText(); };
      out.push_back(text("AmountText") + "|" + text("EntryItem"));
    }
    return out;
  }
  static ::Reward Bundle(std::vector<Line> lines) {
    ::Reward r;
    r.Data = Scripts::Configs::BundleCustomData{};
    r.Data->Rewards = std::move(lines);
    return r;
  }
  static Line L(std::string drop, int min, int max) {
    Line l;
    l.Drop = std::move(drop);
    l.Min = min;
    l.Max = max;
    return l;
  }
  bool BuyShown() const { return dialog->BuyButton->GetSceneObject()->ActiveSelf(); }
  // Invokes the click directly, so it works even while the button is hidden. Tests that care must
  // check BuyShown first.
  void Buy() { dialog->BuyButton->OnClick.Invoke(); }

  Scripts::Catalog* catalog = nullptr;
  Scripts::UI::WindowManager* manager = nullptr;
  ConfirmPurchase* dialog = nullptr;
  PurchaseBlocker* blocker = nullptr;
};

// Equal bounds read as a sure amount, so 3 to 3 gives "+3". Different bounds name only the upper
// one, so 1 to 5 gives "Up to 5". A currency takes its name from its definition, while card drops
// have names of their own.
TEST_F(RewardWindowsTest, BundleRowsByLine) {
  struct Case {
    Line line;
    std::string row;  // "" for none
  };
  const std::vector<Case> cases = {
      {L("HA", 3, 3), "+3|HA coins"},
      {L("HA", 1, 5), "Up to 5|HA coins"},
      {L("Cards", 2, 2), "+2|Cards"},
      {L("RareCards", 1, 4), "Up to 4|Rare Cards"},
      {L("LegendaryCards", 1, 1), "+1|Legendary Cards"},
      {L("NOPE", 1, 1), ""},  // a currency without a definition gets no row
  };
  for (const Case& c : cases) {
    // The dialog is shown first and filled afterwards, in this test and the ones below.
    dialog->Show(false);
    dialog->SetBundleData(Bundle({c.line}), nullptr, "Bundle", "$1.99", [] {});
    const auto rows = Rows();
    if (c.row.empty())
      EXPECT_TRUE(rows.empty()) << c.line.Drop;
    else
      EXPECT_EQ(rows, std::vector<std::string>{c.row}) << c.line.Drop;
    dialog->Hide();
    // Gives the close effect time to end, so the next case starts from a closed dialog.
    Frames(10);
  }
}

TEST_F(RewardWindowsTest, SoftLineShowsTheWorldsSoftCurrencyWithoutUpToWhenFixed) {
  dialog->Show(false);
  // "SOFT" is no currency code itself. It stands for the active world's own soft currency, here
  // main_Soft.
  dialog->SetBundleData(Bundle({L("SOFT", 60, 60), L("SOFT", 10, 60)}), nullptr, "Bundle", "Buy", [] {});
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  // Only the start of the amount is checked, since this test does not fix the number shown for
  // soft currency.
  EXPECT_EQ(rows[0].substr(0, 1) == "U", false) << rows[0];
  EXPECT_NE(rows[0].find("|main_Soft coins"), std::string::npos);
  EXPECT_EQ(rows[1].rfind("Up to ", 0), 0u) << rows[1];
}

TEST_F(RewardWindowsTest, SecondOpeningShowsOnlyItsOwnRowsAndAction) {
  int first = 0, second = 0;
  dialog->Show(false);
  dialog->SetBundleData(Bundle({L("HA", 3, 3), L("SC", 2, 2)}), nullptr, "First", "Buy", [&] { ++first; });
  // The dialog object is used again, so the rows and the action of the first opening have to be
  // dropped somewhere before the second Buy.
  dialog->Hide();
  Frames(10);
  dialog->Show(false);
  dialog->SetBundleData(Bundle({L("Cards", 5, 5)}), nullptr, "Second", "Buy", [&] { ++second; });
  EXPECT_EQ(Rows(), std::vector<std::string>{"+5|Cards"});
  Buy();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(RewardWindowsTest, MissionShowsCollectOnlyOnceTheGoalIsReached) {
  Backend::CatalogItem item;
  item.ItemId = "mission_pack";
  item.ItemClass = "Bundle";
  // The mission's reward is looked up by this id, and SetMissionData returns false if it is not
  // found.
  catalog->CatalogItems[item.ItemId] = item;
  double progress = 3;
  int collected = 0;
  dialog->Show(false);
  // Progress comes in as a function that reads the local variable, so the test can move the
  // mission on without setting the data again.
  ASSERT_TRUE(dialog->SetMissionData({"m1", "mission_pack", "Reach 10 views", [&] { return progress; }, 10,
                                      [&] { ++collected; }}));
  EXPECT_EQ(dialog->ProgressBarText->GetText(), "3/10");
  EXPECT_FLOAT_EQ(dialog->ProgressBarFill->Rect.AnchorMax.x, 0.3f);
  // Collect is decided in the update, not in SetMissionData, so each change of progress needs one
  // before the button is checked.
  dialog->UpdateIfOpen(0.1f);
  EXPECT_FALSE(BuyShown()) << "no Collect before the goal";
  progress = 12;
  dialog->UpdateIfOpen(0.1f);
  EXPECT_TRUE(BuyShown());
  EXPECT_EQ(dialog->ProgressBarText->GetText(), "10/10") << "progress is capped at the goal";
  EXPECT_EQ(dialog->BuyButtonText->GetText(), "Collect");
  // Collecting runs the action once, closes the dialog and forgets the mission, so it cannot be
  // collected again from here.
  Buy();
  EXPECT_EQ(collected, 1);
  Frames(10);
  EXPECT_FALSE(dialog->IsOpen);
  EXPECT_FALSE(dialog->HasMission());
}

TEST_F(RewardWindowsTest, MissionRewardMissingFromTheCatalogClosesTheDialog) {
  dialog->Show(false);
  // The dialog is already open when the lookup fails. It has to close itself, or an empty window
  // would stay on screen.
  EXPECT_FALSE(dialog->SetMissionData({"m1", "nowhere", "", [] { return 0.0; }, 1, [] {}}));
  Frames(10);
  EXPECT_FALSE(dialog->IsOpen);
}

TEST_F(RewardWindowsTest, CantAffordSendsEachCurrencyToItsSection) {
  struct Case {
    std::string code, section;
  };
  for (const Case& c : std::vector<Case>{{"HA", "HardCurrency"}, {"SC", "SecondaryCurrency"},
                                         {"main_Soft", "Timewarps"}, {"EV", ""}})
    EXPECT_EQ(ConfirmPurchase::StoreSection(c.code), c.section) << c.code;

  std::vector<std::string> opened;
  dialog->Show(false);
  dialog->ShowCantAfford("main_Soft");
  EXPECT_EQ(dialog->Title->GetText(), "Can't Afford!");
  // The row has no amount, so the text before the bar is empty.
  EXPECT_EQ(Rows(), std::vector<std::string>{"|Need main_Soft coins"});
  EXPECT_EQ(dialog->BuyButtonText->GetText(), "Go To Store!");
  // No shop yet: the dialog only closes.
  Buy();
  Frames(10);
  EXPECT_FALSE(dialog->IsOpen);
  // With the hook set, the same button now opens the store at the section for the missing
  // currency.
  ConfirmPurchase::Calls().OpenStore = [&](const std::string& section) { opened.push_back(section); };
  dialog->Show(false);
  dialog->ShowCantAfford("main_Soft");
  Buy();
  EXPECT_EQ(opened, std::vector<std::string>{"Timewarps"});
}

TEST_F(RewardWindowsTest, BlockerClosesOnEveryOutcomeOfItsPurchase) {
  // Success: the callback releases its hold.
  {
    auto hold = PurchaseBlocker::Begin();
    Frames(2);
    EXPECT_TRUE(blocker->IsOpen);
    // The lambda holds a copy and the outer variable lives on too, so it is the Release call that
    // closes the blocker here, not the end of the last owner.
    std::function<void()> success = [hold] { hold->Release(); };
    success();
    Frames(10);
    EXPECT_FALSE(blocker->IsOpen);
  }
  // Refusal: the call layer drops the success callback, and the hold with it.
  {
    // The callback is the only owner of this hold and is never called. Destroying it frees the
    // hold, which must count as a release.
    auto success = std::make_unique<std::function<void()>>([hold = PurchaseBlocker::Begin()] { hold->Release(); });
    Frames(2);
    EXPECT_TRUE(blocker->IsOpen);
    success.reset();
    Frames(10);
    EXPECT_FALSE(blocker->IsOpen);
  }
  // Time-out: a hold that nobody ever releases still closes the blocker.
  auto stuck = PurchaseBlocker::Begin();
  Frames(2);
  EXPECT_TRUE(blocker->IsOpen);
  blocker->BackgroundClicked();
  Frames(2);
  EXPECT_TRUE(blocker->IsOpen) << "a background tap does nothing";
  // Waits for the longest allowed time, plus fifteen frames for the rounding and the close effect.
  Frames(static_cast<int>(blocker->MaxWaitSeconds / FrameTime) + 15);
  EXPECT_FALSE(blocker->IsOpen);
  stuck.reset();  // releasing later is harmless
}

TEST_F(RewardWindowsTest, BlockerAskedToHoldWhileClosingReopensAndKeepsItsHold) {
  // One purchase ends and the next begins while the blocker's close effect plays.
  auto first = PurchaseBlocker::Begin();
  Frames(10);
  first.reset();
  // The flag is checked with no frame stepped, so the next Begin surely falls into the close
  // effect.
  ASSERT_TRUE(blocker->Hiding) << "the close effect is playing";
  auto second = PurchaseBlocker::Begin();
  // Ten frames are enough for a close effect to end, so a close that was not called off would show
  // up in the checks below.
  Frames(10);
  EXPECT_TRUE(blocker->IsOpen);
  EXPECT_TRUE(blocker->GetSceneObject()->ActiveInHierarchy());
  EXPECT_FALSE(blocker->Hiding);
  // The released hold must not be counted along with the new one.
  EXPECT_EQ(blocker->Holds(), 1);
  second.reset();
  Frames(10);
  EXPECT_FALSE(blocker->IsOpen);
}

TEST_F(RewardWindowsTest, AHoldFromBeforeTheBlockerClosedDoesNotCloseItsNextOpening) {
  // The deadline closes the blocker over a hold nobody released; the next
  // purchase's blocker stays up when that old hold is released at last.
  auto stuck = PurchaseBlocker::Begin();
  Frames(static_cast<int>(blocker->MaxWaitSeconds / FrameTime) + 15);
  ASSERT_FALSE(blocker->IsOpen);
  auto fresh = PurchaseBlocker::Begin();
  Frames(2);
  // Were this old hold taken off the current count, it would fall from 1 to 0 and close the
  // blocker in the middle of the new purchase.
  stuck.reset();
  Frames(10);
  EXPECT_TRUE(blocker->IsOpen);
  EXPECT_EQ(blocker->Holds(), 1);
  // The hold of this opening still closes the blocker as usual.
  fresh.reset();
  Frames(10);
  EXPECT_FALSE(blocker->IsOpen);
}

TEST_F(RewardWindowsTest, BlockerTextCyclesAndRestartsUprightOnReopen) {
  auto hold = PurchaseBlocker::Begin();
  std::vector<std::string> seen;
  float turned = 0;
  // The text can stay the same for several frames, so only changes are kept. Twenty frames must
  // bring at least five entries, because the comparison below reads the first five.
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    // The angle is taken partway through the run, when the spinner has had five frames to turn.
    if (i == 4) turned = blocker->LoadingIcon->GetSceneObject()->Rect.LocalEulerAngles.z;
    const std::string t = blocker->PurchasingText->GetText();
    if (seen.empty() || seen.back() != t) seen.push_back(t);
  }
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 5),
            (std::vector<std::string>{"Purchasing", "Purchasing.", "Purchasing..", "Purchasing...", "Purchasing"}));
  EXPECT_NE(turned, 0.f) << "the spinner turns";
  hold.reset();
  Frames(10);
  // Both checks follow without a frame, so the reset has to happen on opening and not in the next
  // update.
  hold = PurchaseBlocker::Begin();
  EXPECT_EQ(blocker->PurchasingText->GetText(), "Purchasing");
  EXPECT_EQ(blocker->LoadingIcon->GetSceneObject()->Rect.LocalEulerAngles.z, 0.f);
}

}  // namespace
}  // namespace ScreensTests
