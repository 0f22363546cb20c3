// The reward windows in the real game against the local backend: a crate
// that idles until its rewards come, cards counting, the overview grid, the
// confirm dialog in its uses and the purchase blocker, with pictures written
// to the build folder; and a mission's crate from collection to close.
#include <filesystem>
#include <iostream>
#include <typeinfo>
#include "core/reward_presentation.h"

#include <gtest/gtest.h>

#include "core/catalog.h"
#include "core/gacha.h"
#include "core/inventory.h"
#include "core/rewards.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "engine/ui/input.h"
#include "meta/mission_ui.h"
#include "meta/missions.h"
#include "screens/crate_reveal/confirm_purchase.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/crate_reveal/purchase_blocker.h"
#include "screens/window_manager.h"
#include "tests/e2e/game_harness.h"

namespace {

using Scripts::CrateReveal::CrateRevealer;
using Stage = CrateRevealer::Stage;

std::filesystem::path Picture(const char* name) { return std::filesystem::path(VIDHOUSE_TEST_BUILD_DIR) / name; }

class CrateRevealE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = std::make_unique<E2E::GameSession>(data.Path());
    ASSERT_TRUE(session->ReachMainWorld());
    session->Frames(150);
    input = Engine::Input::UseHeadless();
    manager = Scripts::UI::WindowManager::Instance();
    ASSERT_NE(manager, nullptr);
    revealer = manager->GetWindow<CrateRevealer>();
    ASSERT_NE(revealer, nullptr);
    gacha = Scripts::Gacha::Instance();
    catalog = Scripts::Catalog::Instance();
    ASSERT_TRUE(gacha && catalog);
  }
  void TearDown() override {
    Engine::Input::SetSource(nullptr);
    session.reset();
  }
  void Save(const char* name) {
    auto renderer = std::make_shared<Engine::SoftwareRenderer>();
    Engine::UiRendering::Install(renderer);
    Engine::UiRendering::RenderNow();
    EXPECT_TRUE(renderer->SavePng(Picture(name).string()));
    Engine::UiRendering::Install(std::make_shared<Engine::NullRenderer>());
  }
  void Tap() {
    input->PressPointer({540, 300});
    session->Frames(1);
    input->ReleasePointer({540, 300});
    session->Frames(1);
  }
  // Taps every few frames until the reveal closes (or `stop` holds).
  bool TapUntilClosed(const std::function<bool()>& stop = {}) {
    for (int i = 0; i < 200 && revealer->IsOpen; ++i) {
      if (stop && stop()) return true;
      session->Frames(10);
      Tap();
    }
    session->Frames(30);
    return !revealer->IsOpen;
  }
  const Backend::CatalogItem& Item(const std::string& id) { return catalog->CatalogItems.at(id); }

  TestSupport::TempDir data;
  std::unique_ptr<E2E::GameSession> session;
  std::shared_ptr<Engine::HeadlessInput> input;
  Scripts::UI::WindowManager* manager = nullptr;
  CrateRevealer* revealer = nullptr;
  Scripts::Gacha* gacha = nullptr;
  Scripts::Catalog* catalog = nullptr;
};

TEST_F(CrateRevealE2ETest, ABoughtCrateIdlesUntilItsGrantThenGoesOnWithoutASecondEntrance) {
  ASSERT_TRUE(catalog->CatalogItems.count("LegendaryCrate"));
  // The purchase starts the crate before the server answers.
  gacha->StartRewardAnimation(&Item("LegendaryCrate"));
  session->Frames(40);
  EXPECT_EQ(revealer->CurrentStage(), Stage::Idling);
  EXPECT_EQ(revealer->CrateAnimator->CurrentAnimation(), "IdleLoop");
  Save("reveal_crate_idle.png");

  gacha->LocalGrantBundleItemToPlayer(Item("LegendaryCrate"), 7, "test", Scripts::PurchaseDisplayFlags::Bundle());
  session->Frames(2);
  EXPECT_NE(revealer->CurrentStage(), Stage::Entering) << "no second entrance";
  ASSERT_TRUE(session->StepUntil([&] { return revealer->CurrentStage() == Stage::Currencies ||
                                              revealer->CurrentStage() == Stage::Items; }, 400));
  session->Frames(50);  // into the count-up
  Save("reveal_card_counting.png");
  const std::string midCount = revealer->Amount->GetText();
  EXPECT_TRUE(TapUntilClosed([&] { return revealer->CurrentStage() == Stage::Overview; }));
  session->Frames(150);  // every card in the grid
  Save("reveal_overview.png");
  EXPECT_GT(revealer->CardSummary->ChildCount(), 1);
  EXPECT_TRUE(TapUntilClosed());
  EXPECT_FALSE(gacha->AnimationInProgress);
  EXPECT_TRUE(revealer->PrestigeDropDone);
  (void)midCount;
}

TEST_F(CrateRevealE2ETest, ASinglyRevealedCardAndSilentFlagsShowNoCrate) {
  gacha->GrantItems({}, {{"HA", 5}}, nullptr, "test", Scripts::PurchaseDisplayFlags::Currency(), nullptr);
  session->Frames(5);
  EXPECT_FALSE(revealer->IsOpen) << "currency packs spray without the window";
  gacha->GrantItems({}, {{"HA", 5}}, nullptr, "test", Scripts::PurchaseDisplayFlags::SingleItem(), nullptr);
  session->Frames(5);
  EXPECT_TRUE(revealer->IsOpen);
  EXPECT_NE(revealer->CurrentStage(), Stage::Opening);
  EXPECT_TRUE(TapUntilClosed());
}

TEST_F(CrateRevealE2ETest, DialogAndBlockerPictures) {
  auto* dialog = manager->GetWindow<ConfirmPurchase>();
  auto* blocker = manager->GetWindow<Scripts::UI::PurchaseBlocker>();
  ASSERT_TRUE(dialog && blocker);
  auto reward = Rewards::GetRewards("LegendaryCrate");
  ASSERT_TRUE(reward);
  dialog->Show(true);
  auto crate = gacha->GetCrateDefinition(std::string("LegendaryCrate"));
  dialog->SetBundleData(*reward, crate ? crate->CrateImage : nullptr, "Legendary Crate", "$9.99", [] {});
  session->Frames(30);
  EXPECT_FALSE(dialog->ActiveRewards.empty());
  Save("dialog_bundle.png");
  dialog->Hide();
  session->Frames(30);

  auto* missions = Scripts::Missions::Instance();
  ASSERT_TRUE(missions && !missions->ActiveMissions.empty());
  Scripts::MissionPtr mission = missions->ActiveMissions.front();
  double progress = mission->AmountRequired() * 0.4;
  auto view = [&] {
    return ConfirmPurchase::MissionView{mission->Config.Id, mission->Config.RewardId, mission->GetObjective().second,
                                        [&] { return progress; }, mission->AmountRequired(), [] {}};
  };
  dialog->Show(true);
  ASSERT_TRUE(dialog->SetMissionData(view()));
  session->Frames(30);
  EXPECT_FALSE(dialog->BuyButton->GetSceneObject()->ActiveSelf());
  Save("dialog_mission_before.png");
  progress = mission->AmountRequired();
  session->Frames(5);
  EXPECT_TRUE(dialog->BuyButton->GetSceneObject()->ActiveSelf());
  Save("dialog_mission_after.png");
  dialog->Hide();
  session->Frames(30);

  dialog->Show(true);
  dialog->ShowCantAfford("HA");
  session->Frames(30);
  Save("dialog_cant_afford.png");
  dialog->BuyButton->OnClick.Invoke();  // no shop yet: only closes
  session->Frames(30);
  EXPECT_FALSE(dialog->IsOpen);

  auto hold = Scripts::UI::PurchaseBlocker::Begin();
  session->Frames(16);
  Save("purchase_blocker.png");
  hold.reset();
  session->Frames(30);
  EXPECT_FALSE(blocker->IsOpen);
}

TEST_F(CrateRevealE2ETest, APackMissionOpensTheCrateAtOnceAndTheCrateAlwaysCloses) {
  auto* missions = Scripts::Missions::Instance();
  auto* list = Scripts::UI::MissionUI::Instance();
  ASSERT_TRUE(missions && list);
  for (size_t i = 0; i < missions->ActiveMissions.size(); ++i) {
    auto m = missions->ActiveMissions[i];
    if (m->Config.RewardType != Scripts::Configs::MissionRewardType::PACK) continue;
    missions->ProgressMissions(m->Config.MissionType, m->AmountRequired() * 1.5, m->Config.StringData);
    session->Frames(2);
    if (!m->IsFinished()) continue;
    session->Frames(60);
    list->Collect(i);
    session->Frames(3);
    EXPECT_TRUE(revealer->IsOpen) << "a pack opens the crate at once";
    // The server's answer either is revealed in this crate or, when it grants
    // nothing, closes the crate unopened: it never waits open for good.
    ASSERT_TRUE(session->StepUntil([&] { return revealer->Revealing() || !revealer->IsOpen; }, 600));
    EXPECT_TRUE(TapUntilClosed());
    EXPECT_FALSE(gacha->AnimationInProgress);
    return;
  }
  GTEST_SKIP() << "no pack goal took a progress report in the sample missions";
}

}  // namespace
