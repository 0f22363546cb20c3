#pragma once
// GameLibraryPanel: the game library tab page, one entry per game card of the
// world. Each entry shows the game's pictures and name, the card's level and
// its progress toward the next rank, what the game's room makes now, the
// vidlings that play it, and an upgrade button that opens the card's details
// window (where the rank-up happens). Games the player has not seen yet are
// greyed, with the level they unlock at.
//
// The page carries out no game rule: ranks, costs and card counts come from
// the card (ItemInstance), production figures from the room (GeneratorSlot).
//
// Cards whose game has no room in this world's generator package (the
// "global" cards that boost every game) show their own name and a generic
// icon, never production values, after the world's games.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/config/item_definition.h"
#include "core/item_instance.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "screens/pages/panel.h"
#include "toolkit/event.h"
#include "toolkit/ui/orr_button.h"
#include "toolkit/ui/ui_ref.h"

namespace Scripts {
class GeneratorSlot;
}

namespace Scripts::UI {

// The widgets and data of one entry, bound by child name on the entry object.
struct GameLibraryEntry {
  Engine::Handle<Engine::SceneObject> Parent;
  Configs::ItemDefinition Definition;
  // The owned card as of the last refresh; none until owned.
  std::optional<ItemInstance> Instance;
  Engine::Handle<Engine::SceneObject> LockedInfo, UnlockedInfo;
  Engine::Handle<Engine::TextLabel> GameName, Amount;
  Engine::Handle<Engine::Image> IconBg, Icon, ProgressBar;
  Engine::Handle<Orrindale::OrrButton> UpgradeButton;
  Engine::Handle<Engine::TextLabel> UpgradeText;
  Engine::Handle<Engine::TextLabel> Level;
  Engine::Handle<Engine::Image> LevelBg;
  Engine::Handle<Engine::Image> Room;
  Engine::Handle<Engine::TextLabel> LockedText;
  Engine::Handle<Engine::TextLabel> ViewsASecond, ProductionTime, CurrentRevenue;
  Engine::Handle<Engine::SceneObject> ViewsASecondBg, ProductionTimeBg, CurrentRevenueBg;
  Engine::Handle<Engine::Image> Vidling1, Vidling2, Vidling3;
  // "Boosts All Games" on a global card, in place of the production values.
  Engine::Handle<Engine::TextLabel> BoostText;

  // Position of the card among the world's cards: the order of entries
  // without a room in this world, which the sort keeps.
  int32_t Order = 0;
  // The seen list keeps rooms by slot number: this game's slot in the world
  // at any prestige, -1 when the world has none for it.
  int32_t WorldSlot = -1;
  // The world's generator package has the game (a "global" card has none).
  bool HasRoom = false;
  // The card boosts every game ("global").
  bool Global = false;
  // The level LockedText was last filled with.
  int32_t LockedLevel = -1;
  // The game's room in the loaded world, looked up at each refresh.
  const GeneratorSlot* ActiveSlot = nullptr;

  VH_UI_REFS(GameLibraryEntry, UI_REF(LockedInfo); UI_REF(UnlockedInfo); UI_REF(GameName); UI_REF(Amount);
             UI_REF(IconBg); UI_REF(Icon); UI_REF(ProgressBar); UI_REF(UpgradeButton); UI_REF(UpgradeText);
             UI_REF(Level); UI_REF(LevelBg); UI_REF(Room); UI_REF(LockedText); UI_REF(ViewsASecond);
             UI_REF(ProductionTime); UI_REF(CurrentRevenue); UI_REF(ViewsASecondBg); UI_REF(ProductionTimeBg);
             UI_REF(CurrentRevenueBg); UI_REF(Vidling1); UI_REF(Vidling2); UI_REF(Vidling3);
             UI_REF(BoostText, "", false))
};

class GameLibraryPanel : public Panel {
  VH_COMPONENT(GameLibraryPanel, Panel)

 public:
  // The template of one entry (kept inactive; entries are copies of it).
  Engine::Handle<Engine::SceneObject> GameEntry;
  // Shown over a full progress bar.
  Engine::SpritePtr ProgressComplete;
  Engine::Handle<Engine::SceneObject> Content;
  // Parents of the entries of games with a room in this world, and of the rest.
  Engine::Handle<Engine::SceneObject> Active, Inactive;
  std::vector<GameLibraryEntry> Entries;
  Engine::Handle<Engine::ScrollView> ScrollView;
  // Section titles, hidden while their section is empty.
  Engine::Handle<Engine::SceneObject> ActiveTitle, InactiveTitle;
  // Shown instead of the list in a world without game cards.
  Engine::Handle<Engine::SceneObject> EmptyText;
  // The icon of a card whose game has no room.
  Engine::SpritePtr GenericIcon;
  std::string UpgradeLabel = "Upgrade";
  std::string MaxLabel = "MAX";

  void Initialize() override;
  void OnShow() override;
  void OnDestroy() override;
  // Fills every entry from the cards and the rooms.
  void Refresh();
  // The upgrade button of the entry of this card.
  void UpgradeTapped(const std::string& definitionId);

  GameLibraryEntry* FindEntry(const std::string& definitionId);

  // Views per second of a room: revenue / cycle while it runs by itself,
  // else (or when the cycle is not a positive number) "N/A".
  static std::string ViewsPerSecondText(double revenue, double cycleSeconds, bool automated);
  // A cycle time as "1m 30s"; a cycle under a second in milliseconds.
  static std::string CycleText(double cycleSeconds);

 private:
  void RefreshEntry(GameLibraryEntry& entry, const std::vector<int>& seen, const GeneratorSlot* slot);
  void RefreshVidlings(GameLibraryEntry& entry, const std::string& game);
  void DestroyEntries();

  // Cards that arrive while the page is shown (a crate, a purchase, a fetch) show at once.
  void ListenToInventory();
  void StopListening();

  // The tutorial's grey-scale material, fetched once per refresh.
  Engine::MaterialPtr greyScale_;
  Orrindale::ListenerToken itemAdded_, inventoryUpdated_;
  bool listening_ = false;
};

}  // namespace Scripts::UI
