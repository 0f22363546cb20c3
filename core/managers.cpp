/*
 * Builds the item lists and icons for the active and main worlds, then answers questions about
 * them: production multipliers, rank-up costs, and the names, icons and texts to show. Initialize
 * finds the content package and hands over to Build, which refills the lists and lets CheckOwned
 * copy definitions into the player's inventory. ProcessGenerator reads those copies, so a change
 * in the tables reaches production through another Build. RankUpItem applies and pays for a rank
 * locally first, then fires the event for the item's type and sends the request to the server.
 */
#include "core/neighbour_services.h"
#include "core/managers.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "backend/analytics/orr_analytics.h"
#include "backend/call_layer/backend_wrappers.h"
#include "backend/config/config.h"
#include "backend/game_settings.h"
#include "backend/wire/rank_up_wire.h"
#include "core/economy.h"
#include "core/game_definitions.h"
#include "core/inventory.h"
#include "core/items/item_rules.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "toolkit/action_extensions.h"

namespace Scripts {

namespace {

using Engine::Log;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes outside ASCII.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool Affects(const Configs::ItemDefinition& d, const std::string& id) {
  // Production needs "global" exactly; names and icons accept any case.
  return d.AffectId == id || d.AffectId == "global";
}

// Gives the shortest digits that read back as the same double, so 2.5 shows as 2.5 and not as the
// 2.500000 of std::to_string.
std::string NumberText(double v) { return fmt::format("{}", v); }

}  // namespace

// Searches the package's atlases for the plain name and then the sprite library, but the _Full and
// _Head variants in the package only. A null package skips the atlas search. If the plain sprite
// is found nowhere, Icon stays null, and so does each variant the package lacks.
ItemIcons Managers::FindIcons(const Engine::Content::ContentPackagePtr& package, const std::string& name) const {
  auto find = [&](const std::string& sprite) -> Engine::SpritePtr {
    if (package) {
      package->RegisterSpritesAndFonts();
      for (const auto& atlas : package->Atlases())
        if (auto s = atlas->Find(sprite)) return s;
    }
    return nullptr;
  };
  ItemIcons icons;
  icons.Icon = find(name);
  if (!icons.Icon) icons.Icon = Engine::SpriteLibrary::FindSprite(name);
  // Not every face has its own full-body and head art: the icon stands in.
  icons.FullIcon = find(name + "_Full");
  if (!icons.FullIcon) icons.FullIcon = icons.Icon;
  icons.HeadIcon = find(name + "_Head");
  if (!icons.HeadIcon) icons.HeadIcon = icons.Icon;
  return icons;
}

// Without the configuration or an active world it logs and returns, leaving the lists as they
// were. A content package that is not loaded does not stop it: the template becomes null and Build
// still runs.
void Managers::Initialize() {
  const Configs::Config* config = Configs::Config::Instance();
  const Worlds* worlds = Worlds::Instance();
  if (!config || !worlds || !worlds->ActiveWorldConfig) {
    Log::Error("Vidlings need the configuration and a loaded world");
    return;
  }
  ManagerAssetBundle = Engine::Content::LoadedPackages::Find(MainBundleId());
  if (!ManagerAssetBundle) Log::Assert("Content package " + MainBundleId() + " is not loaded");
  ManagerTemplate = ManagerAssetBundle ? ManagerAssetBundle->LoadTemplate("Manager") : nullptr;
  const GameSettingsObject& settings = GameSettings::SettingsOrDefaults();
  Build(*config, worlds->ActiveWorldConfig->ConfigId, settings.MainWorldId);
}

void Managers::Build(const Configs::ConfigTables& tables, const std::string& configWorldId,
                     const std::string& mainWorldId) {
  // Everything below appends, so a second Build without this clearing would list each item twice.
  Definitions.clear();
  MainDefinitions.clear();
  AllManagers.clear();
  MainManagers.clear();
  AllBusinesses.clear();
  MainBusinesses.clear();
  AllGear.clear();
  Icons.clear();

  // The lookup covers a Build that runs without a package held, as when Initialize has not been
  // called.
  const auto managersPackage = ManagerAssetBundle ? ManagerAssetBundle
                                                  : Engine::Content::LoadedPackages::Find(MainBundleId());
  const Generators* generators = Generators::Instance();
  const auto worldGenerators = generators ? generators->AssetBundle : nullptr;
  const auto mainGenerators = Engine::Content::LoadedPackages::Find(MainGeneratorBundleId());
  const UI::GameDefinitions* gameDefinitions = UI::GameDefinitions::Instance();
  const auto common = gameDefinitions ? gameDefinitions->CommonAssetBundle : nullptr;

  for (const auto& [id, d] : tables.Managers) {
    if (d.World != configWorldId && d.World != mainWorldId) continue;
    Icons[id] = FindIcons(managersPackage, d.DisplayIcon);
    if (d.World == configWorldId) {
      AllManagers.push_back(d);
      Definitions[id] = d;
    }
    // Not an else: when the active world is the main world, the item belongs in both sets of
    // lists.
    if (d.World == mainWorldId) {
      MainManagers.push_back(d);
      MainDefinitions[id] = d;
    }
  }
  for (const auto& [id, d] : tables.Businesses) {
    if (d.World == configWorldId) {
      Icons[id] = FindIcons(worldGenerators ? worldGenerators : mainGenerators, d.DisplayIcon);
      AllBusinesses.push_back(d);
      Definitions[id] = d;
    }
    if (d.World == mainWorldId) {
      // When both worlds are the same, the icon was set just above, perhaps from the world's own
      // package, and is kept.
      if (!Icons.count(id)) Icons[id] = FindIcons(mainGenerators, d.DisplayIcon);
      MainBusinesses.push_back(d);
      MainDefinitions[id] = d;
    }
  }
  // Gear keeps the order it was defined in.
  for (const std::string& id : tables.GearOrder) {
    auto it = tables.Gear.find(id);
    if (it == tables.Gear.end()) continue;
    ItemIcons icons = FindIcons(common, it->second.DisplayIcon);
    // FindIcons already falls back to the sprite library, so the managers package is searched only
    // when neither the common package nor the library has the sprite.
    if (!icons.Icon) icons = FindIcons(managersPackage, it->second.DisplayIcon);
    Icons[id] = icons;
    AllGear.push_back(it->second);
    Definitions[id] = it->second;
  }

  // Must come after Definitions is filled, because CheckOwned treats an id it cannot find there as
  // foreign. Gear is passed with false, so even gear without a definition is reported but stays in
  // the inventory.
  if (Inventory* inventory = Inventory::Instance()) {
    CheckOwned(inventory->PlayerManagerInventory, true, configWorldId);
    CheckOwned(inventory->PlayerBusinessInventory, true, configWorldId);
    CheckOwned(inventory->PlayerGearInventory, false, configWorldId);
  }
  // Equal unlock prestiges keep their configuration order, so the list never reshuffles between loads.
  std::stable_sort(AllManagers.begin(), AllManagers.end(),
                   [](const Configs::ItemDefinition& a, const Configs::ItemDefinition& b) {
                     return a.UnlockPrestige < b.UnlockPrestige;
                   });
}

// Copies the current definition into each owned item and reports the ones that do not belong to
// this world; with removeForeign it also takes them out of the list. An item with no definition
// keeps the one it had.
void Managers::CheckOwned(std::vector<ItemInstance>& owned, bool removeForeign, const std::string& configWorldId) {
  Inventory* inventory = Inventory::Instance();
  auto foreign = [&](ItemInstance& item) {
    auto it = Definitions.find(item.ItemId);
    bool marked = false;
    if (it == Definitions.end()) {
      Log::Error("Could not find definition for item " + item.ItemId);
      marked = true;
    } else {
      item.Definition = it->second;
      // Build adds gear to Definitions whatever its world, so a different world does not make gear
      // foreign.
      marked = it->second.World != configWorldId && it->second.Type != ItemType::Gear;
    }
    if (!marked) return false;
    Log::Error("User has an item that shouldn't be in their inventory: " + item.ItemId);
    // Another world's card leaves this world's lists but is still owned: the
    // server counts it for "must own" drops, so the device's openings must too.
    if (removeForeign && inventory) inventory->KeepOwnedElsewhere(item.ItemId);
    return removeForeign;
  };
  // Kept items move forward to close the gaps, so pointers to items taken from this list before
  // the call must not be used after it.
  owned.erase(std::remove_if(owned.begin(), owned.end(), foreign), owned.end());
}

// Managers and businesses multiply together, while gear adds up. For money, items of 2 and 3 with
// gear of 1.5 and 2 give 2 * 3 * 3.5 = 21 times the value. For time an item divides, so a
// multiplier of 2 halves the value. Any other stat, or no inventory, returns the value unchanged.
double Managers::ProcessGenerator(Stat stat, const std::string& id, double value) const {
  const Inventory* inventory = Inventory::Instance();
  if (!inventory || (stat != Stat::Money && stat != Stat::Time)) return value;
  double multiplier = 1;
  for (const auto* list : {&inventory->PlayerManagerInventory, &inventory->PlayerBusinessInventory}) {
    for (const ItemInstance& item : *list) {
      if (!Affects(item.Definition, id)) continue;
      if (stat == Stat::Money) multiplier *= item.GetSoftMultiplier();
      else multiplier /= item.GetTimeMultiplier();
    }
  }
  // Gear multipliers add up to one factor; gear never changes cycle times
  // (its time columns are checked once when the configuration loads).
  double gear = 0;
  if (stat == Stat::Money) {
    for (const ItemInstance& item : inventory->PlayerGearInventory)
      if (Affects(item.Definition, id)) gear += item.GetSoftMultiplier();
  }
  // With no matching gear the sum is 0 and would wipe out the value, so it is held to at least 1.
  // Gear that adds up to less than 1 therefore changes nothing.
  return std::max(gear, 1.0) * multiplier * value;
}

std::optional<Configs::RankCost> Managers::GetRankCosts(int32_t rank, ItemType type, Rarity rarity) {
  const Configs::ConfigTables* tables = ItemInstance::Tables();
  if (!tables) return std::nullopt;
  return ItemRules::RankCosts(*tables, ItemInstance::ActiveConfigWorldId(), type, rarity, rank);
}

// Makes its checks and takes the payment before it touches the item, so each false return leaves
// rank and count as they were.
bool Managers::LocalRankUp(ItemInstance& item) {
  const auto costs = item.GetRankCosts();
  if (!costs) {
    Log::Error("Cannot rank up again");
    return false;
  }
  const auto [cards, price] = *costs;
  // One copy is held back and cannot be spent: a cost of 4 cards needs 5 copies and leaves 1.
  if (item.ItemCount - 1 < cards) {
    Log::Error(fmt::format("Cannot upgrade {}; Too few items. Has {}, Needs {}", item.Definition.Id,
                           item.ItemCount - 1, cards));
    return false;
  }
  Economy* economy = Economy::Instance();
  const std::string secondary = Economy::ActiveWorldSecondaryCurrency();
  const double balance = economy ? economy->Balance(secondary) : 0;
  // A missing economy ends here too and is reported as a balance of 0. A balance equal to the
  // price is enough.
  if (!economy || balance < price) {
    Log::Error(fmt::format("Cannot upgrade {}; Too little SC. Current: {}. Actual: {}.", item.Definition.Id,
                           balance, price));
    return false;
  }
  // The last step that can fail, so it stands before the changes to Rank and ItemCount; a refused
  // withdrawal costs no cards.
  if (!economy->Withdraw(secondary, price, "manager")) return false;
  item.Rank += 1;
  Log::Info(fmt::format("{} -> {}", item.ItemId, item.Rank));
  item.ItemCount -= cards;
  return true;
}

// The local rank-up comes first, so the event listeners and the analytics event see the new rank.
// The request names the item by its id and carries neither the rank nor the price.
bool Managers::RankUpItem(ItemInstance& item) {
  if (!LocalRankUp(item)) {
    Log::Error("Could not level up locally!!!!!!!!");
    return false;
  }
  switch (item.Definition.Type) {
    case ItemType::Gear: Orrindale::ActionExtensions::SafeFire(GearRankedUp, item); break;
    case ItemType::Business: Orrindale::ActionExtensions::SafeFire(BusinessRankedUp, item); break;
    case ItemType::Manager: Orrindale::ActionExtensions::SafeFire(ManagerRankedUp, item); break;
  }
  // Without the wrappers no request is sent, yet the local rank-up stands and the result is still
  // true.
  if (auto* wrappers = Backend::BackendWrappers::Instance()) {
    Backend::ServerScriptRequest<ManagerRankUpRequest> request;
    request.FunctionName = RankUpFunctionName;
    request.FunctionParameter.ManagerId = item.Definition.Id;
    // The reply only confirms; a refusal reloads the game, which refetches the server's ranks.
    wrappers->ExecuteAzureFunction<ManagerRankUpResult>(std::move(request), [](const ManagerRankUpResult&) {});
  }
  ::Orrindale::OrrAnalytics::SendEvent("manager_rankup",
                                       {{"manager", item.Definition.Id}, {"rank", std::to_string(item.Rank)}});
  return true;
}

// The pointer leads into one of the three lists, so it must not be kept across a Build, which
// clears them. Items found only in the main world's lists give null.
const Configs::ItemDefinition* Managers::GetItemDefinition(const std::string& id) const {
  for (const auto* list : {&AllManagers, &AllBusinesses, &AllGear})
    for (const auto& d : *list)
      if (d.Id == id) return &d;
  return nullptr;
}

// Finds the definition whether or not the player owns the manager. Both a slot without a generator
// and an id absent from the active world's list raise an assertion and give null.
const Configs::ItemDefinition* Managers::GetAutomationManager(int32_t slot) const {
  Generators* generators = Generators::Instance();
  const GeneratorSlot* generator = generators ? generators->FindSlot(slot) : nullptr;
  if (!generator) {
    Log::Assert(fmt::format("No generator in slot {}", slot));
    return nullptr;
  }
  for (const auto& d : AllManagers)
    if (d.Id == generator->AutomationManagerId()) return &d;
  Log::Assert("No vidling " + generator->AutomationManagerId() + " automates slot " + std::to_string(slot));
  return nullptr;
}

// The owned counterpart of GetAutomationManager: not owning the manager is an ordinary state, so
// it gives null without logging. The pointer leads into the inventory's own list, and adding or
// removing items there can invalidate it.
ItemInstance* Managers::GetAutomationManagerFromInventory(int32_t slot) const {
  Generators* generators = Generators::Instance();
  const GeneratorSlot* generator = generators ? generators->FindSlot(slot) : nullptr;
  Inventory* inventory = Inventory::Instance();
  if (!generator || !inventory) return nullptr;
  for (ItemInstance& item : inventory->PlayerManagerInventory)
    if (item.ItemId == generator->AutomationManagerId()) return &item;
  return nullptr;
}

// The pointer leads into Icons, which Build and OnDestroy clear, so look it up again after either.
const ItemIcons* Managers::GetIcons(const std::string& id) const {
  auto it = Icons.find(id);
  return it == Icons.end() ? nullptr : &it->second;
}

// A rarity without a case of its own gets the common card. An event card first tries the name with
// Event in front, such as EventCardRare, and uses the plain card when that sprite is not found.
Engine::SpritePtr Managers::GetCardFromRarity(Rarity rarity, bool isEvent) const {
  const char* name = "CardCommon";
  switch (rarity) {
    case Rarity::Rare: name = "CardRare"; break;
    case Rarity::Epic: name = "CardEpic"; break;
    case Rarity::Legendary: name = "CardLegendary"; break;
    default: break;
  }
  if (isEvent) {
    if (auto s = Engine::SpriteLibrary::FindSprite(std::string("Event") + name)) return s;
  }
  return Engine::SpriteLibrary::FindSprite(name);
}

// Generators are searched before managers, so a generator wins when both have the id. An unknown
// id is logged and gives a filler word, which keeps the description readable.
std::string Managers::GetAffectName(const Configs::ItemDefinition& definition) const {
  if (Lower(definition.AffectId) == "global") return GlobalBoostText;
  if (const Generators* generators = Generators::Instance()) {
    auto it = generators->Definitions.find(definition.AffectId);
    if (it != generators->Definitions.end()) return it->second->DisplayName;
  }
  for (const auto& d : AllManagers)
    if (d.Id == definition.AffectId) return d.DisplayName;
  Log::Error("Could not find generator or manager with name " + definition.AffectId);
  return "something";
}

// Searches in the same order as GetAffectName, but its last step reads Icons, which also covers
// businesses, gear and the main world's items.
Engine::SpritePtr Managers::GetAffectIcon(const Configs::ItemDefinition& definition) const {
  if (Lower(definition.AffectId) == "global") return Engine::SpriteLibrary::FindSprite("Icon_Star");
  if (const Generators* generators = Generators::Instance()) {
    auto it = generators->Definitions.find(definition.AffectId);
    if (it != generators->Definitions.end()) return it->second->Icon;
  }
  if (const ItemIcons* icons = GetIcons(definition.AffectId)) return icons->Icon;
  Log::Error("Could not find generator or manager with name " + definition.AffectId);
  return nullptr;
}

double Managers::GetSoftMultiplier(const Configs::ItemDefinition& definition, int32_t rank) {
  // The description's figure: a + b * rank of the tier the rank is in.
  const Configs::ItemMultipliers* found = nullptr;
  for (const auto& [key, values] : definition.Multipliers) {
    if (key > rank) break;
    found = &values;
  }
  if (!found) {
    Log::Error("Could not find multiplier for manager: " + definition.Id);
    return 1;
  }
  // The second value is multiplied by the whole rank, not by the ranks past the tier: a tier at 5
  // holding 2 and 0.5 gives 2 + 0.5 * 7 = 5.5 at rank 7.
  return std::get<0>(*found) + std::get<1>(*found) * rank;
}

std::string Managers::GetGearDescription(const ItemInstance& item) const {
  return GetGearDescription(item.Definition, item.Rank);
}

// Fills the placeholders in GearDescription. Without a rank the boost is the figure for rank 1,
// which suits a definition shown with no owned item behind it.
std::string Managers::GetGearDescription(const Configs::ItemDefinition& definition,
                                         std::optional<int32_t> rankOverride) const {
  std::string text = GearDescription;
  auto replace = [&text](const std::string& key, const std::string& value) {
    // The search goes on after the inserted value, so a value that contains its own key cannot
    // make the loop run forever.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  };
  replace("{name}", definition.DisplayName);
  replace("{affectName}", GetAffectName(definition));
  replace("{boostAmount}", NumberText(GetSoftMultiplier(definition, rankOverride.value_or(1))));
  return text;
}

void Managers::OpenManagersUI() { Neighbours::Screens().ManagerPanelShow(); }

// The template was loaded from the package, so it is released before it, and the base class tears
// down last.
void Managers::OnDestroy() {
  Icons.clear();
  ManagerTemplate.reset();
  ManagerAssetBundle.reset();
  WorldSingleton<Managers>::OnDestroy();
}

}  // namespace Scripts
