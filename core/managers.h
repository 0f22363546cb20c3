#pragma once
// Managers: the vidlings, businesses and gear of the loaded world. Prepares
// their definitions and icons, checks the owned lists against them, gives the
// item step of the production chain, ranks owned items up (on the device,
// then through the server), finds the vidling that automates a room, and
// makes the names, icons and descriptions the screens show.
//
// Icons are held here, per world, not on the shared configuration rows: when
// the world (and its packages) go, so do the sprites.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/config/config_tables.h"
#include "core/generators.h"
#include "core/item_instance.h"
#include "engine/content/content_package.h"
#include "engine/ui/sprite.h"
#include "toolkit/event.h"
#include "toolkit/world_singleton.h"

namespace Scripts {

struct ItemIcons {
  Engine::SpritePtr Icon;
  Engine::SpritePtr FullIcon;  // the "_Full" art, else Icon
  Engine::SpritePtr HeadIcon;  // the "_Head" art, else Icon
};

class Managers : public Orrindale::WorldSingleton<Managers> {
  VH_COMPONENT(Managers, Orrindale::WorldSingleton<Managers>)

 public:
  static constexpr const char* RankUpFunctionName = "RankUpManager";
  static std::string MainBundleId() { return "main-managers"; }
  static std::string MainGeneratorBundleId() { return "main-generators"; }

  Engine::Content::ContentPackagePtr ManagerAssetBundle;
  std::shared_ptr<const Engine::SceneObject> ManagerTemplate;
  std::map<std::string, Configs::ItemDefinition> Definitions;
  std::map<std::string, Configs::ItemDefinition> MainDefinitions;
  std::vector<Configs::ItemDefinition> AllManagers;
  std::vector<Configs::ItemDefinition> MainManagers;
  std::vector<Configs::ItemDefinition> AllBusinesses;
  std::vector<Configs::ItemDefinition> MainBusinesses;
  std::vector<Configs::ItemDefinition> AllGear;
  std::map<std::string, ItemIcons> Icons;
  Orrindale::Event<ItemInstance&> ManagerRankedUp;
  Orrindale::Event<ItemInstance&> BusinessRankedUp;
  Orrindale::Event<ItemInstance&> GearRankedUp;
  std::string GlobalBoostText = "All Games";
  std::string GearDescription = "{name} boosts {affectName} by {boostAmount}";

  void Initialize();
  // The same from explicit tables (tests build worlds this way); packages may be null.
  void Build(const Configs::ConfigTables& tables, const std::string& configWorldId, const std::string& mainWorldId);

  double ProcessGenerator(Stat stat, const std::string& id, double value) const;
  // False (nothing changed, nothing sent) when the local rank-up is refused.
  bool RankUpItem(ItemInstance& item);
  static std::optional<Configs::RankCost> GetRankCosts(int32_t rank, ItemType type, Rarity rarity);

  const Configs::ItemDefinition* GetItemDefinition(const std::string& id) const;
  const Configs::ItemDefinition* GetAutomationManager(int32_t slot) const;
  ItemInstance* GetAutomationManagerFromInventory(int32_t slot) const;
  const ItemIcons* GetIcons(const std::string& id) const;
  Engine::SpritePtr GetCardFromRarity(Rarity rarity, bool isEvent) const;
  std::string GetAffectName(const Configs::ItemDefinition& definition) const;
  Engine::SpritePtr GetAffectIcon(const Configs::ItemDefinition& definition) const;
  static double GetSoftMultiplier(const Configs::ItemDefinition& definition, int32_t rank);
  std::string GetGearDescription(const ItemInstance& item) const;
  std::string GetGearDescription(const Configs::ItemDefinition& definition, std::optional<int32_t> rankOverride) const;
  static void OpenManagersUI();

  void OnDestroy() override;

 private:
  bool LocalRankUp(ItemInstance& item);
  void CheckOwned(std::vector<ItemInstance>& owned, bool removeForeign, const std::string& configWorldId);
  ItemIcons FindIcons(const Engine::Content::ContentPackagePtr& package, const std::string& name) const;
};

}  // namespace Scripts
