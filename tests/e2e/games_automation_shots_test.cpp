// The automation window's second face: an editor owned below the level the
// room asks for offers "Upgrade" instead of the hire price. Pictures go to
// <build>/games-shots.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/economy.h"
#include "core/generators.h"
#include "screens/games/automate_window.h"
#include "screens/window_manager.h"
#include "tests/e2e/picture_checks.h"
#include "tests/e2e/scripted_player.h"

namespace {

using E2E::ScriptedPlayer;

std::filesystem::path Shots() { return std::filesystem::path(std::getenv("VIDHOUSE_BUILD_DIR")) / "games-shots"; }

TEST(GamesAutomationShots, AnEditorBelowTheRoomsLevelOffersAnUpgradeAndHiresNothing) {
  TestSupport::TempDir data;
  ScriptedPlayer player(data.Path(), Shots());
  ASSERT_TRUE(player.Start());
  player.Seconds(2.5);  // the loading cover goes
  Scripts::GeneratorSlot& slot = Scripts::Generators::Instance()->ActiveGenerators.at(0);
  ASSERT_NE(ScriptedPlayer::OwnRoomEditor(0), nullptr);
  // The room now wants its editor two levels higher than the one owned.
  slot.PrestigeSlotDefinition.AutomatingLevel += 2;
  auto* economy = Scripts::Economy::Instance();
  economy->SetBalance(Scripts::Economy::ActiveWorldCurrency(), 1e9);
  player.Seconds(0.5);
  ASSERT_TRUE(ScriptedPlayer::OpenAutomate(0));
  player.Seconds(0.6);
  auto* window = Scripts::UI::WindowManager::Instance()->GetWindow<Scripts::UI::AutomateWindow>();
  ASSERT_TRUE(window && window->IsOpen);
  EXPECT_EQ(window->ButtonText->GetText(), "Upgrade");
  EXPECT_NE(window->ClarityText->GetText().find("to Hire"), std::string::npos);
  EXPECT_TRUE(E2E::Shown(window->ButtonText->GetSceneObject()));
  DocShot(player, "games-automation-window-upgrade");
  window->HireTapped();
  player.Frames(2);
  EXPECT_FALSE(slot.SaveData->Automated);
  EXPECT_EQ(economy->Balance(Scripts::Economy::ActiveWorldCurrency()), 1e9);
}

}  // namespace
