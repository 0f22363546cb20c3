#pragma once
// Generators: the games the vidlings record in the rooms of the loaded world.
// Each finished production cycle pays views (the world's soft currency).
// Every production time, revenue and level price passes the modifier chain
// (items, booster, VIP bonus) in ProcessGenerator.
//
// GeneratorSlot holds a pointer into the active world record's generator
// list. Initialize appends every missing entry before it takes any pointer,
// and nothing else appends to that list while the world is loaded.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/config/generator_configs.h"
#include "backend/records/world_data.h"
#include "core/definitions/genrator_definition.h"
#include "core/level_prices.h"
#include "engine/content/content_package.h"
#include "toolkit/event.h"
#include "toolkit/world_singleton.h"

namespace Scripts {

enum class Stat : int32_t { INVALID = 0, Money = 1, Time = 2, Vidling = 3, UpgradeCost = 4 };

class Generators;

// (level, multiplier)
using Milestone = std::pair<uint32_t, double>;

class GeneratorSlot {
 public:
  std::shared_ptr<const AssetDefinitions::GenratorDefinition> Config;
  Configs::GeneratorStatConfig StatConfig;
  GeneratorSaveData* SaveData = nullptr;
  Configs::GeneratorSlotDefinition PrestigeSlotDefinition;
  Generators* Owner = nullptr;

  int32_t Slot() const { return PrestigeSlotDefinition.Slot; }
  const std::string& Id() const { return StatConfig.Id; }
  double AutomationCost() const { return PrestigeSlotDefinition.AutomationCost; }
  const std::string& AutomationManagerId() const { return PrestigeSlotDefinition.AutomatingManager; }
  int32_t AutomationManagerLevel() const { return PrestigeSlotDefinition.AutomatingLevel; }

  // Mult * Coefficient^Level + Add, outside the modifier chain.
  double CurrentCost() const;
  // The chained cycle time, never below MinProductionTime.
  float GetProductionTime() const;
  double GetSingleTickRevenue() const;

  Milestone GetMilestone(std::optional<uint32_t> levelOverride = std::nullopt) const;
  std::optional<Milestone> GetNextMilestone() const;
  Milestone GetPreviousMilestone() const;
  int32_t GetMilestoneCount() const;

  void Click();
  LevelPurchaseData GetLevelPurchaseData(std::optional<int32_t> amountOverride = std::nullopt) const;
  void PurchaseLevels(std::optional<int32_t> amountOverride = std::nullopt);

  // A chained cycle can never be shorter than this: a huge time bonus then
  // pays many cycles per frame instead of an infinite amount.
  static constexpr float MinProductionTime = 0.001f;
  // Bounds one purchase: a "buy n levels" request (callers pass 1), and
  // buying to the next milestone, which past the last milestone only the
  // balance would bound (a Coefficient of 1 would otherwise price billions).
  static constexpr uint32_t MaxLevelsPerPurchase = 10000;

 private:
  LevelPriceRule PriceRule() const;
  LevelPurchaseData BuyToNextMilestone() const;

  // The running totals above the current level, kept while the level and
  // the price rule stay (the buy button asks every frame).
  mutable MilestonePrices milestonePrices_;
};

class Generators : public Orrindale::WorldSingleton<Generators> {
  VH_COMPONENT(Generators, Orrindale::WorldSingleton<Generators>)

 public:
  Engine::Content::ContentPackagePtr AssetBundle;
  std::vector<GeneratorSlot> ActiveGenerators;
  Orrindale::Event<std::string> AutomationPurchased;
  Orrindale::Event<GeneratorSlot&, uint32_t> PurchasedGenerator;
  std::map<std::string, std::shared_ptr<AssetDefinitions::GenratorDefinition>> Definitions;
  Orrindale::Event<std::pair<GeneratorSlot*, double>> GeneratorEarnedMoney;

  // Builds the slots from the world's configuration, content package and record.
  void Initialize();
  // The same from explicit parts (tests and tools build worlds this way).
  void Build(const std::vector<Configs::GeneratorSlotDefinition>& rows,
             const std::vector<Configs::GeneratorStatConfig>& stats, const std::string& configWorldId,
             WorldData& record);

  void UpdateGenerators(float dt);
  double ProcessGenerator(Stat stat, const std::string& id, double value) const;
  double CalculateMoneyEarned(float dt, GeneratorSlot& slot);
  double SimulateMoneyEarned(double dt, const GeneratorSlot& slot, bool forceAutomated, bool forceNoClick) const;

  std::string BundleId() const;
  static int32_t LevelPurchaseAmount();
  static void SetLevelPurchaseAmount(int32_t amount);
  static void TogglePurchaseAmount();
  // The saved preference as the game reads it: -1 stays, anything else is 1.
  static int32_t SanitizePurchaseAmount(int32_t saved) { return saved == -1 ? -1 : 1; }

  GeneratorSlot* FindSlot(int32_t slot);
  GeneratorSlot* FindById(const std::string& id);
  // Rooms open in slot order: a locked room can be unlocked once every room
  // before it is open (the server grants room cards in that order too).
  bool CanUnlockInOrder(const GeneratorSlot& slot) const;
};

}  // namespace Scripts
