/*
 * Plays the game one tap at a time, choosing each move from the live game state and making it
 * through ScriptedPlayer or a window's own button. TapThroughPresentation has to be asked before
 * AnswerWindow, because AnswerWindow background-clicks a window it has no answer for, a cut-scene
 * included. The two share frame_, which spaces out their taps. StartPrestige sets prestiging_ so
 * that AnswerWindow confirms the prestige window instead of closing it. A move that first needs a
 * page opened or a room scrolled to does only that and reports true, so the tap itself comes on a
 * later call.
 */
#include "game/autoplay/autoplay_moves.h"

#include <limits>
#include <string>

#include "core/economy.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/prestige.h"
#include "game/autoplay/scripted_player.h"
#include "meta/mission_ui.h"
#include "meta/missions.h"
#include "screens/crate_reveal/confirm_purchase.h"
#include "screens/crate_reveal/crate_revealer.h"
#include "screens/cut_scenes/unlock_animation.h"
#include "screens/cut_scenes/upgrade_game.h"
#include "screens/cut_scenes/vidling_upgrade_window.h"
#include "screens/games/automate_window.h"
#include "screens/games/generators_panel.h"
#include "screens/library/game_library_panel.h"
#include "screens/pages/panel.h"
#include "screens/prestige/level_up_screen.h"
#include "screens/prestige/prestige_details_window.h"
#include "screens/prestige/sub_counter_screen.h"
#include "screens/vidlings/manager_details_ui.h"
#include "screens/vidlings/manager_panel.h"
#include "screens/cards/manager_card.h"
#include "screens/window_manager.h"
#include "toolkit/ui/orr_button.h"

namespace Vidhouse::Autoplay {

namespace {

using E2E::ScriptedPlayer;
using Scripts::Economy;
using Scripts::GeneratorSlot;

// A window the manager knows but that is not open counts as null, so callers need a single check.
template <class T>
T* OpenWindow() {
  Scripts::UI::WindowManager* manager = Scripts::UI::WindowManager::Instance();
  T* window = manager ? manager->GetWindow<T>() : nullptr;
  return window && window->IsOpen ? window : nullptr;
}

template <class T>
bool IsTop(Scripts::UI::Window* top) {
  return dynamic_cast<T*>(top) != nullptr;
}

double Views() { return Economy::Instance() ? Economy::Instance()->ActiveWorldSoftCurrency : 0; }

std::vector<GeneratorSlot>* Rooms() {
  Scripts::Generators* generators = Scripts::Generators::Instance();
  return generators ? &generators->ActiveGenerators : nullptr;
}

bool TapButton(const Engine::Handle<Scripts::Orrindale::OrrButton>& button) {
  return button && ScriptedPlayer::Tap(button->GetSceneObject());
}

// The owned card's next rank-up can be paid now (spare cards and tickets).
bool CanPayRankUp(const Scripts::ItemInstance& item) {
  // No costs means there is no rank-up to pay for. Both parts must be covered: with costs of 5
  // cards and 20 tickets, 5 cards and 19 tickets are not enough.
  const auto costs = item.GetRankCosts();
  if (!costs || item.Count() < costs->first) return false;
  Economy* economy = Economy::Instance();
  return economy && economy->Balance(Economy::ActiveWorldSecondaryCurrency()) >= costs->second;
}

// A room's button tapped, the page dragged to the room first when it is out
// of view (rooms out of view do not update their buttons).
bool TapRoom(size_t index, bool (*tap)(size_t)) {
  // The scroll uses up this move. Its true goes back to the caller as a move made, and the room is
  // tapped on a later call, once it reports itself in view.
  if (!ScriptedPlayer::RoomInView(index)) return ScriptedPlayer::ScrollToRoom(index);
  return tap(index);
}

}  // namespace

// The return value says that something is showing, while tapped is set only on the calls that
// really tap. The frame count moves on only while something shows, since the early return comes
// before it.
bool Moves::TapThroughPresentation(bool& tapped) {
  Scripts::UI::Window* top = ScriptedPlayer::TopWindow();
  // These scenes count when open at any depth, but the level-up and counter screens below only
  // when they are the top window.
  const bool scene = OpenWindow<Scripts::CrateReveal::CrateRevealer>() ||
                     OpenWindow<Scripts::UI::VidlingUpgradeWindow>() || OpenWindow<Scripts::UI::UpgradeGame>() ||
                     OpenWindow<Scripts::UI::UnlockAnimation>();
  auto* levelUp = dynamic_cast<Scripts::UI::LevelUpScreen*>(top);
  auto* counter = dynamic_cast<Scripts::UI::SubCounterScreen*>(top);
  if (!scene && !levelUp && !counter) return false;
  // A tap every few frames, so each step's animation can run.
  if (++frame_ % 4 != 0) return true;
  // These two screens are tapped only when they say they wait for it. Until then the call still
  // returns true, which keeps the other moves from running behind them.
  if ((levelUp && levelUp->WaitingForTap()) || (counter && counter->WaitingForTap())) {
    Scripts::UI::WindowManager::Instance()->BackgroundClicked();
    tapped = true;
  } else if (scene) {
    // The crate and the cut-scenes move on at a tap anywhere.
    player_.TouchAt({540, 300});
    tapped = true;
  }
  return true;
}

bool Moves::AnswerWindow(bool& tapped) {
  Scripts::UI::Window* top = ScriptedPlayer::TopWindow();
  // Cleared as soon as the details window is gone, even when no window is left at all, so the next
  // card opened gets its own rank-up.
  if (!OpenWindow<Scripts::UI::ManagerDetailsUI>()) rankUpTapped_ = false;
  if (!top) return false;
  if (++frame_ % 4 != 0) return true;
  // Set ahead of the cases because each way out from here taps: either a button below or the
  // background click at the end.
  tapped = true;
  if (auto* details = dynamic_cast<Scripts::UI::PrestigeDetailsWindow*>(top)) {
    // Without a prestige started by StartPrestige the window is only closed. The flag is dropped
    // once Continue is tapped, so one start confirms one prestige.
    if (prestiging_ && TapButton(details->ContinueButton)) {
      prestiging_ = false;
      return true;
    }
  } else if (dynamic_cast<::ConfirmPurchase*>(top)) {
    // A goal's reward preview: its "Collect" collects the goal.
    if (ScriptedPlayer::TapText("Collect")) return true;
  } else if (auto* hire = dynamic_cast<Scripts::UI::AutomateWindow*>(top)) {
    if (TapButton(hire->Button)) return true;
  } else if (auto* details = dynamic_cast<Scripts::UI::ManagerDetailsUI*>(top)) {
    // One rank-up a look, of a card the player can pay for; its cut-scene
    // plays next and leads back to the games page.
    Scripts::Inventory* inventory = Scripts::Inventory::Instance();
    // The window's CurrentManager only names the card. Count and rank are read from the inventory,
    // and a card the player does not own gives null and no rank-up.
    const Scripts::ItemInstance* owned =
        inventory && details->CurrentManager ? inventory->GetItem(details->CurrentManager->ItemId) : nullptr;
    // The tap stands last, so it happens only when all the checks before it hold.
    if (!rankUpTapped_ && owned && CanPayRankUp(*owned) && details->CanRankUp() && TapButton(details->RankUpButton)) {
      rankUpTapped_ = true;
      return true;
    }
  }
  // Reached by windows without a case above and by those whose button could not be tapped. Closing
  // them keeps the player from getting stuck behind a window.
  Scripts::UI::WindowManager::Instance()->BackgroundClicked();
  return true;
}

bool Moves::StartPrestige() {
  Scripts::Prestige* prestige = Scripts::Prestige::Instance();
  // PrestigeInProgress is tested so that a running prestige is not started a second time.
  if (!prestige || prestige->PrestigeInProgress || !prestige->CanPrestige()) return false;
  if (!ScriptedPlayer::Tap("PrestigeButton")) return false;
  prestiging_ = true;
  return true;
}

bool Moves::CollectAGoal() {
  Scripts::UI::MissionUI* list = Scripts::UI::MissionUI::Instance();
  if (!list) return false;
  // The first row that can be tapped ends the search, which keeps it to one tap a call. Goals
  // already completing are passed over, so none is collected twice.
  for (Scripts::UI::MissionUIChild& row : list->Children)
    if (row.Mission && !row.Mission->Completing && row.Mission->IsFinished() && TapButton(row.CollectButton))
      return true;
  return false;
}

// With no card to rank up, the move leads back from the vidlings or library page, where PlayRooms
// finds its rooms again.
bool Moves::RankUpACard() { return OpenDetailsOfARankableCard() || BackToTheRooms(); }

bool Moves::BackToTheRooms() {
  return !Scripts::UI::Panel::IsActive<Scripts::UI::GeneratorsPanel>() && player_.OpenGames();
}

// Tries the moves in order of worth and stops at the first one made: unlock, hire, buy a level,
// record. It also checks that the rooms exist, which HireAnEditor and BuyALevel rely on.
bool Moves::PlayRooms() {
  std::vector<GeneratorSlot>* rooms = Rooms();
  if (!rooms) return false;
  // The next locked room first: a new room is worth more than any level.
  for (size_t i = 0; i < rooms->size(); ++i) {
    const GeneratorSlot& room = (*rooms)[i];
    // Level 0 marks a locked room. Only the first such room is considered: the break below ends
    // the search even when it is too dear, so a cheaper room further on is not unlocked out of
    // turn.
    if (room.SaveData->Level > 0) continue;
    if (room.GetLevelPurchaseData(1).Price <= Views() && TapRoom(i, ScriptedPlayer::Unlock)) return true;
    break;
  }
  if (HireAnEditor() || BuyALevel()) return true;
  // Rooms without an editor record when tapped, one cycle a tap.
  for (size_t i = 0; i < rooms->size(); ++i) {
    const GeneratorSlot& room = (*rooms)[i];
    // Clicked rooms are left out so that a tap is not spent on a room already set going.
    if (room.SaveData->Level == 0 || room.SaveData->Automated || room.SaveData->Clicked) continue;
    if (TapRoom(i, ScriptedPlayer::Record)) return true;
  }
  return false;
}

// Needs Rooms() to be non-null, which PlayRooms has checked. It only opens the window of the first
// open room whose price and editor are both in hand.
bool Moves::HireAnEditor() {
  std::vector<GeneratorSlot>& rooms = *Rooms();
  Scripts::Inventory* inventory = Scripts::Inventory::Instance();
  if (!inventory) return false;
  for (size_t i = 0; i < rooms.size(); ++i) {
    const GeneratorSlot& room = rooms[i];
    if (room.SaveData->Level == 0 || room.SaveData->Automated || room.AutomationCost() > Views()) continue;
    const Scripts::ItemInstance* editor = inventory->GetItem(room.AutomationManagerId());
    // Ranks count from 0 and the required level from 1. For level 3 an editor at rank 1 is too low
    // (1 + 1 < 3), and one at rank 2 will do.
    if (!editor || editor->Rank + 1 < room.AutomationManagerLevel()) continue;
    // The window opens on the tap; AnswerWindow hires.
    if (TapRoom(i, ScriptedPlayer::OpenAutomate)) return true;
  }
  return false;
}

bool Moves::BuyALevel() {
  std::vector<GeneratorSlot>& rooms = *Rooms();
  // One level a tap.
  if (Scripts::Generators::LevelPurchaseAmount() != 1) return ScriptedPlayer::ToggleBuyAmount();
  // The level that adds the most views per second for its price.
  size_t best = rooms.size();
  // Starts at infinity so that the first affordable room is taken as the best so far. A later room
  // must be strictly better, so ties stay with the earlier one.
  double bestRatio = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < rooms.size(); ++i) {
    const GeneratorSlot& room = rooms[i];
    if (room.SaveData->Level == 0) continue;
    const double price = room.GetLevelPurchaseData(1).Price;
    if (price > Views()) continue;
    // One level's share of the revenue, per second. A room at level 10 that earns 100 views in a 5
    // second cycle gives 100 / 10 / 5 = 2.
    const double perLevel = room.GetSingleTickRevenue() / room.SaveData->Level / room.GetProductionTime();
    // The seconds until the level has paid for itself: a price of 50 at 2 views per second gives
    // 25. The small floor avoids a division by zero and leaves a room without revenue as the last
    // choice.
    const double ratio = price / std::max(perLevel, 1e-12);
    if (ratio < bestRatio) {
      bestRatio = ratio;
      best = i;
    }
  }
  // best still equals the number of rooms when none was affordable, and then nothing is tapped.
  return best < rooms.size() && TapRoom(best, ScriptedPlayer::BuyLevels);
}

// Opens the page in one call and taps the card in a later one, since each call makes one tap at
// most. Vidlings come before games, so a game is reached only when no wanted vidling led to a
// return.
bool Moves::OpenDetailsOfARankableCard() {
  Scripts::Inventory* inventory = Scripts::Inventory::Instance();
  if (!inventory) return false;
  for (const Scripts::ItemInstance& vidling : inventory->PlayerManagerInventory) {
    if (!Wanted(vidling) || !CanPayRankUp(vidling)) continue;
    if (!Scripts::UI::Panel::IsActive<Scripts::UI::ManagerPanel>()) return player_.OpenVidlings();
    auto* panel = Scripts::UI::Panel::FindPanel<Scripts::UI::ManagerPanel>();
    for (const auto& card : panel->ManagerUIs)
      if (card && card->Manager && card->Manager->ItemId == vidling.ItemId) return TapButton(card->BackgroundButton);
  }
  for (const Scripts::ItemInstance& game : inventory->PlayerBusinessInventory) {
    if (!Wanted(game) || !CanPayRankUp(game)) continue;
    if (!Scripts::UI::Panel::IsActive<Scripts::UI::GameLibraryPanel>()) return player_.OpenLibrary();
    auto* library = Scripts::UI::Panel::FindPanel<Scripts::UI::GameLibraryPanel>();
    Scripts::UI::GameLibraryEntry* entry = library ? library->FindEntry(game.ItemId) : nullptr;
    // The library upgrades the games of open rooms only.
    if (entry && TapButton(entry->UpgradeButton)) return true;
  }
  return false;
}

// Answers whether tickets may go to this card. Whether the player can pay is CanPayRankUp's
// question, so callers ask both.
bool Moves::Wanted(const Scripts::ItemInstance& card) {
  using Scripts::Configs::MissionType;
  // Tickets are scarce: they go to what a shown goal asks for, and to the
  // editors the rooms need at a higher level.
  if (Scripts::Missions* missions = Scripts::Missions::Instance())
    for (const Scripts::MissionPtr& goal : missions->ActiveMissions) {
      // A goal that is met or being collected needs no more ranks, so it must not draw further
      // tickets.
      if (goal->Completing || goal->IsFinished()) continue;
      const std::string& target = goal->Config.StringData;
      switch (goal->Config.MissionType) {
        case MissionType::UpgradeManagerToLevel:
        case MissionType::UpgradeBusinessToLevel:
          if (target == card.ItemId) return true;
          break;
        case MissionType::RankUpManager:
          // A goal without a target takes any card of the right type, and one with a target only
          // that card.
          if (card.Definition.Type == Scripts::ItemType::Manager && (target.empty() || target == card.ItemId))
            return true;
          break;
        case MissionType::RankUpBusiness:
          if (card.Definition.Type == Scripts::ItemType::Business && (target.empty() || target == card.ItemId))
            return true;
          break;
        default: break;
      }
    }
  // Locked rooms count too, so an editor can be ready before its room opens. The level test is the
  // one HireAnEditor uses, so a card stops being wanted here once it can be hired.
  if (std::vector<GeneratorSlot>* rooms = Rooms())
    for (const GeneratorSlot& room : *rooms)
      if (!room.SaveData->Automated && room.AutomationManagerId() == card.ItemId &&
          card.Rank + 1 < room.AutomationManagerLevel())
        return true;
  return false;
}

}  // namespace Vidhouse::Autoplay
