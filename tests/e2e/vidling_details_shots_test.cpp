// Pictures of the details window in the booted game: a vidling that can rank
// up, one at its highest rank, and an Epic short of cards. They go to
// <build>/vidling-shots.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/economy.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "screens/vidlings/manager_details_ui.h"
#include "tests/e2e/picture_checks.h"
#include "tests/e2e/scripted_player.h"

namespace {

using Scripts::UI::ManagerDetailsUI;

// VIDHOUSE_BUILD_DIR must be set in the environment, because the path is built straight from what
// getenv returns.
std::filesystem::path Shots() { return std::filesystem::path(std::getenv("VIDHOUSE_BUILD_DIR")) / "vidling-shots"; }

TEST(VidlingDetailsShots, NormalMaxAndNotEnoughCards) {
  TestSupport::TempDir data;
  E2E::ScriptedPlayer player(data.Path(), Shots());
  ASSERT_TRUE(player.Start());
  player.Seconds(2.5);
  auto* managers = Scripts::Managers::Instance();
  auto* inventory = Scripts::Inventory::Instance();
  ASSERT_TRUE(managers && inventory);
  // Set once before the loop, so the cases start from the same balance and differ only in vidling,
  // rank and card count.
  Scripts::Economy::Instance()->SetBalance(Scripts::Economy::ActiveWorldSecondaryCurrency(), 500);
  struct Case {
    const char* Moment;
    const char* Id;
    int Rank, Count;
    const char* Button;  // what the rank-up button says, or "" when it is hidden
  } cases[] = {{"vidling-details-normal", "vid_ava", 2, 7, "Upgrade"},
               {"vidling-details-max", "vid_kit", 9, 1, ""},
               {"vidling-details-not-enough-cards", "vid_gia", 0, 2, "Not Enough Cards"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Moment);
    const auto* definition = managers->GetItemDefinition(c.Id);
    ASSERT_NE(definition, nullptr);
    Scripts::ItemInstance item;
    item.ItemId = c.Id;
    item.Definition = *definition;
    item.Rank = c.Rank;
    item.ItemCount = c.Count;
    // The item goes into the inventory before the window opens, so the player owns the vidling
    // whose details are shown.
    inventory->PlayerManagerInventory.push_back(item);
    ManagerDetailsUI* details = ManagerDetailsUI::Open(item);
    ASSERT_NE(details, nullptr);
    player.Seconds(0.8);
    const bool buttonShown = details->RankUpButton->GetSceneObject()->ActiveSelf();
    // An empty Button string starts with its terminating zero, so the max-rank case expects false
    // here and the other two expect true.
    EXPECT_EQ(buttonShown, *c.Button != 0);
    if (buttonShown) {
      // rfind with position 0 can match only at the start, so this is a prefix test: "Upgrade"
      // passes whatever text follows it.
      EXPECT_EQ(details->RankUpButtonText->GetText().rfind(c.Button, 0), 0u) << details->RankUpButtonText->GetText();
      EXPECT_TRUE(E2E::Shown(details->RankUpButton->GetSceneObject()));
    }
    DocShot(player, c.Moment);
    // The cases share one booted game, so each closes its window and lets time pass before the
    // next one opens.
    details->BackgroundClicked();
    player.Seconds(0.6);
  }
}

}  // namespace
