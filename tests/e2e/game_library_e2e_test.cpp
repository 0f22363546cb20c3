// The game library in the booted game against the real local backend: the
// tab opens the page, the world's games stand in their room order with the
// unseen ones greyed, a room's unlock makes its game seen (with the card the
// unlock grants), and cards without a room in this world stand below.
// Pictures go to <build>/library-shots.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/economy.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "engine/core/log.h"
#include "engine/ui/sprite.h"
#include "screens/games/new_room_pop_up.h"
#include "screens/hud/bottom_bar.h"
#include "screens/hud/main_ui.h"
#include "screens/library/game_library_panel.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/pages/panel.h"
#include "screens/window_manager.h"
#include "tests/e2e/picture_checks.h"
#include "tests/e2e/scripted_player.h"

namespace {

using E2E::ScriptedPlayer;
using Scripts::UI::GameLibraryEntry;
using Scripts::UI::GameLibraryPanel;
using Scripts::UI::Panel;

std::filesystem::path Shots() { return std::filesystem::path(std::getenv("VIDHOUSE_BUILD_DIR")) / "library-shots"; }

GameLibraryPanel* Library() { return Panel::FindPanel<GameLibraryPanel>(); }
Scripts::GeneratorSlot* SlotOf(const std::string& game) { return Scripts::Generators::Instance()->FindById(game); }
std::vector<std::string> Names(const Engine::Handle<Engine::SceneObject>& section) {
  std::vector<std::string> names;
  for (const auto& child : section->Children()) names.push_back(child->Name());
  return names;
}
bool ServerErrorShown() {
  auto* alerts = Scripts::UI::AlertsCanvas::Instance();
  return alerts && alerts->IsShowing();
}

// The game of a card in the world's list, and whether its room stands in this world.
struct Card {
  std::string Id, Game;
};
std::vector<Card> WorldCards() {
  std::vector<Card> cards;
  for (const auto& d : Scripts::Managers::Instance()->AllBusinesses) cards.push_back({d.Id, d.AffectId});
  return cards;
}

void OpenLibrary(ScriptedPlayer& player) {
  Scripts::UI::MainUI::Instance()->BottomUI->GameLibraryButton->OnClick.Invoke();
  player.Seconds(0.6);
}

TEST(GameLibraryE2E, TheTabShowsSeenAndUnseenGamesAndTheCardsWithoutARoom) {
  TestSupport::TempDir data;
  ScriptedPlayer player(data.Path(), Shots());
  ASSERT_TRUE(player.Start());
  player.Seconds(2.5);  // the loading cover goes
  ASSERT_NE(Library(), nullptr);

  // Every card of the world has its entry; games with a room come first.
  const std::vector<Card> cards = WorldCards();
  ASSERT_FALSE(cards.empty());
  ASSERT_EQ(Library()->Entries.size(), cards.size());
  std::vector<std::string> withRoom, withoutRoom;
  for (const Card& card : cards) (SlotOf(card.Game) ? withRoom : withoutRoom).push_back(card.Id);
  ASSERT_FALSE(withRoom.empty());
  ASSERT_FALSE(withoutRoom.empty());  // the sample's "global" cards

  OpenLibrary(player);
  ASSERT_TRUE(Panel::IsActive<GameLibraryPanel>());
  EXPECT_EQ(Names(Library()->Active).size(), withRoom.size());
  EXPECT_EQ(Names(Library()->Inactive).size(), withoutRoom.size());
  // A fresh player has seen none of the rooms the cards name.
  for (const std::string& id : withRoom) {
    SCOPED_TRACE(id);
    GameLibraryEntry* entry = Library()->FindEntry(id);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->LockedInfo->ActiveSelf());
    EXPECT_EQ(entry->CurrentRevenue->GetText(), "???");
    EXPECT_FALSE(entry->UpgradeButton->Interactable);
  }
  EXPECT_TRUE(E2E::Shown(Library()->FindEntry(withRoom.front())->LockedInfo.Get()));
  DocShot(player, "library-fresh");

  // Unlock the room of the first game with a card: the unlock grants its card.
  const std::string seenCard = Names(Library()->Active).front();
  const std::string seenGame = Library()->FindEntry(seenCard)->Definition.AffectId;
  Scripts::Economy::Instance()->SetBalance(Scripts::Economy::ActiveWorldCurrency(), 1e12);
  // Rooms open in slot order: the rooms before it first.
  for (Scripts::GeneratorSlot& slot : Scripts::Generators::Instance()->ActiveGenerators) {
    if (slot.Id() == seenGame) break;
    if (slot.SaveData->Level == 0) slot.PurchaseLevels(1);
  }
  Scripts::UI::MainUI::Instance()->BottomUI->GameButton->OnClick.Invoke();
  player.Seconds(0.6);
  const std::string room = "UI/Pages/GeneratorsPanel/ScrollView/Content/" + seenGame + "/LockedGroup/UnlockButton";
  ASSERT_TRUE(ScriptedPlayer::Tap(room));
  player.Seconds(2);
  EXPECT_EQ(SlotOf(seenGame)->SaveData->Level, 1u);
  if (auto* popUp = Scripts::UI::WindowManager::Instance()->GetWindow<Scripts::UI::NewRoomPopUp>()) popUp->BackgroundClicked();
  player.Seconds(1);
  ASSERT_TRUE(Scripts::Inventory::Instance()->IsOwned(seenCard));
  EXPECT_FALSE(ServerErrorShown());

  // A global card the player owns, and a card of a game with no room here
  // (the festival's stage show): the page is built again with it.
  Scripts::Inventory::Instance()->AddLocalItems(std::vector<std::pair<std::string, int32_t>>{{withoutRoom.front(), 2}}, false);
  auto* managers = Scripts::Managers::Instance();
  Scripts::Configs::ItemDefinition stage = managers->AllBusinesses.front();
  stage.Id = "biz_stage";
  stage.AffectId = "gen_stage";
  stage.DisplayName = "Stage Show";
  stage.UnlockPrestige = 0;
  managers->AllBusinesses.push_back(stage);
  auto stageRoom = std::make_shared<Scripts::AssetDefinitions::GenratorDefinition>();
  stageRoom->Id = "gen_stage";
  stageRoom->DisplayName = "Stage Show";
  stageRoom->Icon = Engine::SpriteLibrary::FindSprite("Room_Dance");
  stageRoom->Background = Engine::SpriteLibrary::FindSprite("CardPanel");
  stageRoom->GameBackground = Engine::SpriteLibrary::FindSprite("TabPageBackground");
  Scripts::Generators::Instance()->Definitions["gen_stage"] = stageRoom;
  Library()->Initialize();

  OpenLibrary(player);
  ASSERT_TRUE(Panel::IsActive<GameLibraryPanel>());
  GameLibraryEntry* seen = Library()->FindEntry(seenCard);
  ASSERT_NE(seen, nullptr);
  EXPECT_TRUE(seen->UnlockedInfo->ActiveSelf());
  ASSERT_TRUE(seen->Instance.has_value());
  EXPECT_NE(seen->CurrentRevenue->GetText(), "???");
  EXPECT_EQ(seen->ViewsASecond->GetText(), "N/A");  // no editor hired yet
  EXPECT_TRUE(seen->UpgradeButton->Interactable);
  for (const std::string& id : withRoom) {
    if (id != seenCard) {
      EXPECT_TRUE(Library()->FindEntry(id)->LockedInfo->ActiveSelf()) << id;
    }
  }
  // The other world's game, then the cards without a room.
  const std::vector<std::string> inactive = Names(Library()->Inactive);
  ASSERT_EQ(inactive.size(), withoutRoom.size() + 1);
  EXPECT_EQ(inactive.front(), "biz_stage");
  GameLibraryEntry* global = Library()->FindEntry(withoutRoom.front());
  EXPECT_TRUE(global->UnlockedInfo->ActiveSelf());
  EXPECT_FALSE(global->CurrentRevenueBg->ActiveSelf());
  EXPECT_EQ(global->Icon->SourceSprite, Library()->GenericIcon);
  EXPECT_TRUE(E2E::Shown(seen->UpgradeButton->GetSceneObject()));
  DocShot(player, "library-seen");
  Library()->ScrollView->SetVerticalNormalizedPosition(0);
  player.Frames(2);
  EXPECT_TRUE(E2E::Shown(Library()->FindEntry("biz_stage")->Icon->GetSceneObject()));
  DocShot(player, "library-other-games");

  // The upgrade button of the owned card answers (the details window takes it from there).
  {
    TestSupport::LogCapture log;
    Library()->ScrollView->SetVerticalNormalizedPosition(1);
    player.Frames(2);
    EXPECT_TRUE(ScriptedPlayer::Tap(seen->UpgradeButton->GetSceneObject()));
    player.Seconds(0.5);
    EXPECT_EQ(log.Count("Tried to upgrade a business you don't have."), 0u);
  }
  EXPECT_FALSE(ServerErrorShown());
}

}  // namespace
