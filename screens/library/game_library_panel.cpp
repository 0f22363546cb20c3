#include "screens/library/game_library_panel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string_view>

#include <fmt/format.h>

#include "backend/config/config.h"
#include "backend/save_game.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "screens/library/game_library_builder.h"
#include "screens/vidlings/manager_details_ui.h"
#include "screens/window_manager.h"
#include "toolkit/collection_extensions.h"
#include "toolkit/orr_format.h"
#include "toolkit/orr_time.h"
#include "toolkit/ui/text_label_extensions.h"
#include "toolkit/ui/ui_services.h"
#include "screens/ui/widget_values.h"

namespace Scripts::UI {

namespace {

constexpr Engine::Color kUnseenRoomColour{0.5f, 0.5f, 0.5f, 1};
const Engine::MaterialPtr kDefaultMaterial;



void SetShown(const Engine::Handle<Engine::SceneObject>& object, bool shown) {
  if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

void SetShown(Engine::Component* component, bool shown) {
  if (component && component->GetSceneObject()->ActiveSelf() != shown) component->GetSceneObject()->SetActive(shown);
}

void SetSprite(const Engine::Handle<Engine::Image>& image, const Engine::SpritePtr& sprite) {
  if (image && image->SourceSprite != sprite) image->SetSprite(sprite);
}

const ItemInstance* FindCard(const std::vector<ItemInstance>& cards, const std::string& id) {
  for (const ItemInstance& card : cards)
    if (card.ItemId == id) return &card;
  return nullptr;
}

// The slot number of every game of the world at any prestige: the seen list
// names rooms by slot, and a game can have a slot at a prestige not loaded now.
std::map<std::string, int32_t> WorldSlots(const Generators* generators) {
  std::map<std::string, int32_t> slots;
  if (generators)
    for (const GeneratorSlot& slot : generators->ActiveGenerators) slots.emplace(slot.Id(), slot.Slot());
  const Configs::Config* config = Configs::Config::Instance();
  const Worlds* worlds = Worlds::Instance();
  if (!config || !worlds || !worlds->ActiveWorldConfig) return slots;
  for (const auto& [key, rows] : config->Prestiges) {
    if (key.first != worlds->ActiveWorldConfig->ConfigId) continue;
    for (const auto& row : rows) slots.emplace(row.Id, row.Slot);
  }
  return slots;
}

bool IsGlobal(const std::string& affectId) {
  constexpr std::string_view kGlobal = "global";
  return std::equal(affectId.begin(), affectId.end(), kGlobal.begin(), kGlobal.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

std::string GameLibraryPanel::ViewsPerSecondText(double revenue, double cycleSeconds, bool automated) {
  // A room the player taps for each video has no steady rate; a cycle that is
  // not a positive number has none either (never "inf" or "NaN" on the card).
  if (!automated || !(cycleSeconds > 0) || !std::isfinite(cycleSeconds) || !std::isfinite(revenue)) return "N/A";
  return Orrindale::Orr::FormatAmount(revenue / cycleSeconds);
}

std::string GameLibraryPanel::CycleText(double cycleSeconds) {
  std::string text = Orrindale::OrrTime::MakeLetterDHMS(cycleSeconds, 3, false, false);
  // Ranked-up rooms can record a video in under a second.
  if (text.empty()) text = Orrindale::OrrTime::MakeLetterDHMS(cycleSeconds, 3, false, true);
  return text.empty() ? std::string("0s") : text;
}

void GameLibraryPanel::Initialize() {
  Panel::Initialize();
  if (!Content) GameLibraryBuilder::BuildPage(*this);
  DestroyEntries();
  ListenToInventory();
  const Managers* managers = Managers::Instance();
  if (!managers || !GameEntry || !Content) return;
  const Generators* generators = Generators::Instance();
  const std::map<std::string, int32_t> worldSlots = WorldSlots(generators);

  Entries.reserve(managers->AllBusinesses.size());
  int32_t order = 0;
  for (const Configs::ItemDefinition& definition : managers->AllBusinesses) {
    const std::string name = definition.Id;
    Engine::SceneObject* object = Engine::Scene::Instantiate(*GameEntry, Content.Get(), &name);
    object->SetActive(true);
    GameLibraryEntry& entry = Entries.emplace_back();
    Orrindale::UiRef::Init(entry, object);
    entry.Parent = object;
    entry.Definition = definition;
    entry.Order = order++;
    auto slot = worldSlots.find(definition.AffectId);
    entry.WorldSlot = slot == worldSlots.end() ? -1 : slot->second;
    entry.HasRoom = generators && generators->Definitions.count(definition.AffectId) > 0;
    entry.Global = !entry.HasRoom && IsGlobal(definition.AffectId);
    if (entry.BoostText) {
      entry.BoostText->SetText("Boosts " + managers->GlobalBoostText);
      SetShown(entry.BoostText.Get(), entry.Global);
    }
    if (entry.UpgradeButton) {
      Engine::Handle<GameLibraryPanel> self(this);
      entry.UpgradeButton->OnClick.AddListener([self, id = definition.Id] {
        if (self) self->UpgradeTapped(id);
      });
    }
  }
}

void GameLibraryPanel::ListenToInventory() {
  StopListening();
  Inventory* inventory = Inventory::Instance();
  if (!inventory) return;
  Engine::Handle<GameLibraryPanel> self(this);
  itemAdded_ = inventory->ItemAddedToInventory += [self](std::string, int) {
    if (self && self->IsOpen) self->Refresh();
  };
  inventoryUpdated_ = inventory->InventoryUpdated += [self] {
    if (self && self->IsOpen) self->Refresh();
  };
  listening_ = true;
}

void GameLibraryPanel::StopListening() {
  if (!listening_) return;
  if (Inventory* inventory = Inventory::Instance()) {
    inventory->ItemAddedToInventory -= itemAdded_;
    inventory->InventoryUpdated -= inventoryUpdated_;
  }
  listening_ = false;
}

void GameLibraryPanel::OnDestroy() {
  StopListening();
  Panel::OnDestroy();
}

void GameLibraryPanel::OnShow() {
  Panel::OnShow();
  Refresh();
}

void GameLibraryPanel::DestroyEntries() {
  for (GameLibraryEntry& entry : Entries)
    if (entry.Parent) Engine::Scene::Destroy(entry.Parent.Get());
  Entries.clear();
}

GameLibraryEntry* GameLibraryPanel::FindEntry(const std::string& definitionId) {
  for (GameLibraryEntry& entry : Entries)
    if (entry.Definition.Id == definitionId) return &entry;
  return nullptr;
}

void GameLibraryPanel::Refresh() {
  static const std::vector<int> kNoneSeen;
  const Worlds* worlds = Worlds::Instance();
  const std::vector<int>* seen = &kNoneSeen;
  if (worlds && worlds->ActiveWorldConfig) {
    if (!SaveGame::GlobalData) SaveGame::GlobalData.emplace();
    seen = &Orrindale::CollectionExtensions::GetOrInsertDefault(SaveGame::GlobalData->SeenGenerators, worlds->ActiveWorldConfig->Id);
  }

  // Games with a room in this world first, by slot; then the other games and
  // last the cards without a room, each in the order the world lists them.
  Generators* generators = Generators::Instance();
  for (GameLibraryEntry& entry : Entries)
    entry.ActiveSlot = generators ? generators->FindById(entry.Definition.AffectId) : nullptr;
  auto group = [](const GameLibraryEntry& e) { return e.ActiveSlot ? 0 : (e.HasRoom ? 1 : 2); };
  std::sort(Entries.begin(), Entries.end(), [&](const GameLibraryEntry& a, const GameLibraryEntry& b) {
    const int ga = group(a), gb = group(b);
    if (ga != gb) return ga < gb;
    if (ga == 0 && a.ActiveSlot->Slot() != b.ActiveSlot->Slot()) return a.ActiveSlot->Slot() < b.ActiveSlot->Slot();
    return a.Order < b.Order;
  });

  greyScale_ = Orrindale::UiServices::GreyScaleMaterial();
  bool anyActive = false, anyInactive = false;
  for (GameLibraryEntry& entry : Entries) {
    RefreshEntry(entry, *seen, entry.ActiveSlot);
    Engine::SceneObject* section = entry.ActiveSlot ? Active.Get() : Inactive.Get();
    (entry.ActiveSlot ? anyActive : anyInactive) = true;
    // Appending in sorted order leaves the sections in sorted order.
    if (entry.Parent && section) {
      if (entry.Parent->Parent() != section) entry.Parent->SetParent(section);
      else entry.Parent->SetAsLastSibling();
    }
  }
  SetShown(ActiveTitle, anyActive);
  SetShown(InactiveTitle, anyInactive);
  SetShown(EmptyText, Entries.empty());
}

void GameLibraryPanel::RefreshEntry(GameLibraryEntry& entry, const std::vector<int>& seen, const GeneratorSlot* slot) {
  const std::string& game = entry.Definition.AffectId;
  const Inventory* inventory = Inventory::Instance();
  const ItemInstance* card = inventory ? FindCard(inventory->PlayerBusinessInventory, entry.Definition.Id) : nullptr;

  // "MAX" once the current rank has no rank-up left: the last rank-up can still be bought.
  bool top = false;
  if (card) {
    entry.Instance = *card;
    top = !entry.Instance->GetRankCosts().has_value();
  } else {
    entry.Instance.reset();
  }
  SetText(entry.UpgradeText, top ? MaxLabel : UpgradeLabel);

  // A card whose game has no room anywhere in this world (a "global" card)
  // has nothing to be seen: it shows as soon as the player owns it.
  const bool noRoom = !slot && !entry.HasRoom;
  const int32_t slotNumber = slot ? slot->Slot() : entry.WorldSlot;
  const bool isSeen = noRoom ? card != nullptr
                             : slotNumber >= 0 && std::find(seen.begin(), seen.end(), slotNumber) != seen.end();

  const Generators* generators = Generators::Instance();
  const AssetDefinitions::GenratorDefinition* definition = nullptr;
  if (generators) {
    auto it = generators->Definitions.find(game);
    if (it != generators->Definitions.end()) definition = it->second.get();
  }

  const auto [spare, needed] = entry.Instance ? entry.Instance->GetRankProgress()
                                              : std::pair<int32_t, std::optional<int32_t>>{0, 1};
  SetText(entry.GameName, definition ? definition->DisplayName : entry.Definition.DisplayName);
  if (top) SetText(entry.Amount, "");
  else if (needed) SetText(entry.Amount, fmt::format("{}/{}", spare, *needed));
  else SetText(entry.Amount, fmt::format("{}/", spare));

  const float progress = std::clamp(static_cast<float>(spare) / static_cast<float>(needed.value_or(1)), 0.f, 1.f);
  if (entry.ProgressBar) {
    entry.ProgressBar->GetSceneObject()->Rect.AnchorMax.x = top ? 1.f : progress;
    entry.ProgressBar->OverrideSprite = progress >= 1 || top ? ProgressComplete : nullptr;
  }

  if (definition) {
    SetSprite(entry.IconBg, definition->GameBackground);
    SetSprite(entry.Icon, definition->Icon);
    SetSprite(entry.Room, definition->Background);
  } else {
    SetSprite(entry.Icon, GenericIcon);
  }

  if (entry.Level) {
    // Text of a small number stays in the string's own buffer.
    const int32_t level = entry.Instance ? entry.Instance->Rank + 1 : 1;
    char digits[16];
    const auto end = fmt::format_to_n(digits, sizeof digits, "{}", level).out;
    entry.Level->SetText(std::string_view(digits, static_cast<size_t>(end - digits)));
  }

  // The three values: never for a card without a room; else for a room of
  // this world, or as "???" while the game is unseen.
  const bool valuesShown = !noRoom && (slot || !isSeen);
  SetShown(entry.ViewsASecondBg, valuesShown);
  SetShown(entry.ProductionTimeBg, valuesShown);
  SetShown(entry.CurrentRevenueBg, valuesShown);
  SetShown(entry.LevelBg.Get(), true);
  if (slot && isSeen) {
    const double revenue = slot->GetSingleTickRevenue();
    const double time = slot->GetProductionTime();
    SetText(entry.CurrentRevenue, Orrindale::Orr::FormatAmount(revenue));
    SetText(entry.ProductionTime, CycleText(time));
    SetText(entry.ViewsASecond,
            ViewsPerSecondText(revenue, time, slot->SaveData && slot->SaveData->Automated));
  } else if (!isSeen) {
    SetShown(entry.LevelBg.Get(), false);
    if (!noRoom) {
      SetText(entry.CurrentRevenue, "???");
      SetText(entry.ProductionTime, "???");
      SetText(entry.ViewsASecond, "???");
    }
    // The label keeps its text: the template is filled again only when the level changes.
    if (entry.LockedText && entry.LockedLevel != entry.Definition.UnlockPrestige + 1) {
      entry.LockedLevel = entry.Definition.UnlockPrestige + 1;
      char digits[16];
      const auto end = fmt::format_to_n(digits, sizeof digits, "{}", entry.Definition.UnlockPrestige + 1).out;
      Orrindale::TextLabelExtensions::Replace(
          entry.LockedText.Get(), {{"{level}", std::string_view(digits, static_cast<size_t>(end - digits))}});
    }
  }

  // Only a card that can rank up now opens its details window.
  if (entry.UpgradeButton) entry.UpgradeButton->SetInteractable(isSeen && entry.Instance && !top);
  SetShown(entry.LockedInfo, !isSeen);
  SetShown(entry.UnlockedInfo, isSeen);

  const Engine::MaterialPtr& material = isSeen ? kDefaultMaterial : greyScale_;
  for (const auto* image : {&entry.Icon, &entry.IconBg, &entry.Room})
    if (*image && (*image)->GetMaterial() != material) (*image)->SetMaterial(material);
  if (entry.Room) entry.Room->SetColor(isSeen ? Engine::Color::White() : kUnseenRoomColour);

  RefreshVidlings(entry, game);
}

void GameLibraryPanel::RefreshVidlings(GameLibraryEntry& entry, const std::string& game) {
  const Managers* managers = Managers::Instance();
  const Inventory* inventory = Inventory::Instance();
  SetShown(entry.Vidling3.Get(), false);
  if (!managers || !inventory) return;
  // The first common and the first rare vidling of the game, when owned.
  auto show = [&](const Engine::Handle<Engine::Image>& image, Rarity rarity) {
    for (const Configs::ItemDefinition& vidling : managers->AllManagers) {
      if (vidling.AffectId != game || vidling.Rarity != rarity) continue;
      if (!FindCard(inventory->PlayerManagerInventory, vidling.Id)) return;
      const ItemIcons* icons = managers->GetIcons(vidling.Id);
      if (!image || !icons || !icons->FullIcon) return;
      SetSprite(image, icons->FullIcon);
      SetShown(image.Get(), true);
      return;
    }
  };
  show(entry.Vidling1, Rarity::Common);
  show(entry.Vidling2, Rarity::Rare);
}

void GameLibraryPanel::UpgradeTapped(const std::string& definitionId) {
  GameLibraryEntry* entry = FindEntry(definitionId);
  if (!entry || !entry->Instance) {
    Engine::Log::Error("Tried to upgrade a business you don't have.");
    return;
  }
  // The details window ranks the card up from its current rank: a card whose
  // current rank has no rank-up left opens nothing.
  if (!entry->Instance->GetRankCosts()) return;
  WindowManager* windows = WindowManager::Instance();
  ManagerDetailsUI* details = windows ? windows->GetWindow<ManagerDetailsUI>() : nullptr;
  if (!details) return;  // the lookup has said so
  // The details window works on the inventory's own card, not the entry's copy.
  Inventory* inventory = Inventory::Instance();
  const ItemInstance* card = inventory ? FindCard(inventory->PlayerBusinessInventory, definitionId) : nullptr;
  windows->ShowWindow<ManagerDetailsUI>();
  details->SetData(card ? *card : *entry->Instance);
}

}  // namespace Scripts::UI
