/*
 * Turns the loaded world's configuration and save record into slots, advances their production
 * cycles and pays the finished ones. Initialize gathers the parts and hands them to Build; until
 * that has run, UpdateGenerators has no slots to advance. Slots call back through Owner into
 * ProcessGenerator for cycle times, revenue and the price factor, so a slot without an owner works
 * with raw values. Levels, progress and click flags live in the save record and are changed
 * through SaveData.
 */
#include "core/generators.h"

#include "toolkit/action_extensions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "backend/config/config.h"
#include "backend/save_game.h"
#include "core/battery_system.h"
#include "core/economy.h"
#include "core/managers.h"
#include "core/prestige.h"
#include "core/vip_state.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "toolkit/orr_assert.h"

namespace Scripts {

namespace {

using Engine::Log;

// Stops a corrupt record (or a level bought past the type's range) from
// wrapping the level counter.
constexpr uint32_t MaxLevel = std::numeric_limits<uint32_t>::max();

// Rejects NaN, infinite and negative progress. One such value in a record would otherwise spread
// into every later cycle count.
bool SaneProgress(float progress) { return std::isfinite(progress) && progress >= 0; }

}  // namespace

// ---- GeneratorSlot ----

double GeneratorSlot::CurrentCost() const {
  // With Mult 10, Coefficient 1.5, Add 5 and Level 2 this gives 10 * 2.25 + 5 = 27.5. InitialCost
  // plays no part here, not even at level 0.
  return StatConfig.Mult * std::pow(StatConfig.Coefficient, static_cast<double>(SaveData->Level)) + StatConfig.Add;
}

float GeneratorSlot::GetProductionTime() const {
  const double base = StatConfig.ProductionTime;
  double chained = Owner ? Owner->ProcessGenerator(Stat::Time, Id(), base) : base;
  // A NaN has to go before the clamp: comparisons with NaN are false, so std::max would return it
  // unchanged.
  if (std::isnan(chained)) chained = base;
  return std::max(static_cast<float>(chained), MinProductionTime);
}

double GeneratorSlot::GetSingleTickRevenue() const {
  // RevenueBase 2 at level 25 with a milestone multiplier of 3 gives 150 before the modifier
  // chain.
  const double raw = StatConfig.RevenueBase * static_cast<double>(SaveData->Level) * GetMilestone().second;
  return Owner ? Owner->ProcessGenerator(Stat::Money, Id(), raw) : raw;
}

// Finds the highest threshold the level has reached, whatever order the list is in. Below the
// first threshold the answer is level 0 with multiplier 1, so revenue can be multiplied by it
// without a check.
Milestone GeneratorSlot::GetMilestone(std::optional<uint32_t> levelOverride) const {
  const uint32_t level = levelOverride.value_or(SaveData->Level);
  const Milestone* best = nullptr;
  for (const auto& m : PrestigeSlotDefinition.Milestone)
    if (m.first <= level && (!best || m.first > best->first)) best = &m;
  return best ? *best : Milestone{0, 1.0};
}

std::optional<Milestone> GeneratorSlot::GetNextMilestone() const {
  const Milestone* best = nullptr;
  // Thresholds of 1000000 and above are not reported as a next milestone, so the result can be
  // empty while the list still holds a larger entry.
  for (const auto& m : PrestigeSlotDefinition.Milestone)
    if (m.first > SaveData->Level && m.first < 1000000 && (!best || m.first < best->first)) best = &m;
  if (!best) return std::nullopt;
  return *best;
}

Milestone GeneratorSlot::GetPreviousMilestone() const {
  const uint32_t current = GetMilestone().first;
  if (current == 0) return Milestone{0, 1.0};
  // Asking again for one level below the current threshold yields the milestone before it. With
  // thresholds 10, 25 and 50 at level 30, the current one is 25, and level 24 leads to 10.
  return GetMilestone(current - 1);
}

int32_t GeneratorSlot::GetMilestoneCount() const {
  return static_cast<int32_t>(std::count_if(PrestigeSlotDefinition.Milestone.begin(),
                                            PrestigeSlotDefinition.Milestone.end(),
                                            [this](const Milestone& m) { return m.first <= SaveData->Level; }));
}

void GeneratorSlot::Click() {
  // A click during a running cycle is ignored, since it would otherwise throw away the progress
  // made so far.
  if (SaveData->Automated || SaveData->Clicked) return;
  SaveData->ProductionProgress = 0;
  SaveData->Clicked = true;
}

LevelPurchaseData GeneratorSlot::GetLevelPurchaseData(std::optional<int32_t> amountOverride) const {
  // Unlocking sells exactly one level at InitialCost, whatever amount was asked for, and without
  // the modifier chain.
  if (SaveData->Level == 0) return {StatConfig.InitialCost, 1};
  const int32_t n = amountOverride.value_or(Generators::LevelPurchaseAmount());
  // The saved preference of -1 arrives here and selects buying up to the next milestone.
  if (n <= 0) return BuyToNextMilestone();

  const uint32_t room = MaxLevel - SaveData->Level;
  // Limiting the count to the room left below MaxLevel keeps the addition in PurchaseLevels from
  // wrapping. At the top level the result is zero levels at an infinite price, which
  // PurchaseLevels refuses.
  const uint32_t levels = std::min({static_cast<uint32_t>(n), MaxLevelsPerPurchase, room});
  if (levels == 0) return {std::numeric_limits<double>::infinity(), 0};
  return {PriceOfLevels(PriceRule(), SaveData->Level, levels), levels};
}

LevelPriceRule GeneratorSlot::PriceRule() const {
  // The chain multiplies: asking it once for the factor prices every level
  // without walking the owned items per level.
  const double factor = Owner ? Owner->ProcessGenerator(Stat::UpgradeCost, Id(), 1.0) : 1.0;
  return {StatConfig.Mult, StatConfig.Coefficient, StatConfig.Add, factor};
}

LevelPurchaseData GeneratorSlot::BuyToNextMilestone() const {
  const uint32_t level = SaveData->Level;
  std::optional<uint32_t> target;
  // Takes the first listed threshold above the level, so the list must be in ascending order for
  // this to be the nearest one.
  for (const auto& m : PrestigeSlotDefinition.Milestone) {
    if (m.first > level) {
      target = m.first;
      break;
    }
  }
  // At level 20 with a target of 25 this allows 5 levels. Without a target the room up to MaxLevel
  // counts, and both cases are capped by MaxLevelsPerPurchase.
  const uint32_t maxCount = std::min(target ? *target - level : MaxLevel - level, MaxLevelsPerPurchase);
  if (maxCount == 0) return {std::numeric_limits<double>::infinity(), 0};
  const double balance = Economy::Instance() ? Economy::Instance()->ActiveWorldSoftCurrency : 0;
  return milestonePrices_.Get(PriceRule(), level, maxCount, balance);
}

// The order matters: the level rises only after the withdrawal succeeded, and the event fires
// last, so listeners already see the new level.
void GeneratorSlot::PurchaseLevels(std::optional<int32_t> amountOverride) {
  const LevelPurchaseData data = GetLevelPurchaseData(amountOverride);
  if (data.Levels == 0 || !std::isfinite(data.Price)) return;
  Economy* economy = Economy::Instance();
  if (!economy || !economy->Withdraw(Economy::ActiveWorldCurrency(), data.Price)) return;
  SaveData->Level += data.Levels;
  if (Owner) Owner->PurchasedGenerator.Invoke(*this, data.Levels);
}

// ---- Generators ----

std::string Generators::BundleId() const {
  const Worlds* worlds = Worlds::Instance();
  std::string id = worlds && worlds->ActiveWorldConfig ? worlds->ActiveWorldConfig->WorldToLoad : std::string();
  // The unsigned char parameter is needed because std::tolower is undefined for negative char
  // values.
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return id + "-generators";
}

void Generators::Initialize() {
  const Worlds* worlds = Worlds::Instance();
  const Configs::Config* config = Configs::Config::Instance();
  Orrindale::Orr::Assert(worlds && worlds->ActiveWorldConfig && config && SaveGame::ActiveWorldData,
                    "Generators need a loaded world, its record and the configuration");
  // Repeats the asserted conditions as a plain return, so the dereferences below hold even if
  // Assert comes back.
  if (!worlds || !worlds->ActiveWorldConfig || !config || !SaveGame::ActiveWorldData) return;

  const std::string bundleId = BundleId();
  AssetBundle = Engine::Content::LoadedPackages::Find(bundleId);
  Orrindale::Orr::Assert(AssetBundle != nullptr, "Content package " + bundleId + " is not loaded");
  // Definitions of an earlier world are dropped even when the new package is missing; Build then
  // finds no definition and skips every row.
  Definitions.clear();
  if (AssetBundle) {
    for (auto& [name, definition] : AssetBundle->LoadAllAssets<AssetDefinitions::GenratorDefinition>()) {
      definition->Id = name;
      Definitions[name] = definition;
    }
  }
  VipState::Refresh();
  Build(worlds->PrestigeGenerators(), config->GeneratorSlots, worlds->ActiveWorldConfig->ConfigId,
        *SaveGame::ActiveWorldData);
}

// Works in two passes: the first matches each row with its definition and stats and adds missing
// save entries, the second creates the slots. Rows lacking a definition or stats are logged or
// asserted and left out, so ActiveGenerators can be shorter than the row list and its index is not
// the slot number.
void Generators::Build(const std::vector<Configs::GeneratorSlotDefinition>& rows,
                       const std::vector<Configs::GeneratorStatConfig>& stats, const std::string& configWorldId,
                       WorldData& record) {
  ActiveGenerators.clear();
  struct Pending {
    const Configs::GeneratorSlotDefinition* Row;
    std::shared_ptr<AssetDefinitions::GenratorDefinition> Definition;
    const Configs::GeneratorStatConfig* Stat;
  };
  std::vector<Pending> pending;
  for (const auto& row : rows) {
    // The definition is chosen by the Id of the row at position Slot, while the stats below are
    // matched by this row's own Id. A row with Slot 2 uses the definition named by rows[2]; a Slot
    // outside the list falls back to the row's own Id.
    const std::string& id =
        row.Slot >= 0 && static_cast<size_t>(row.Slot) < rows.size() ? rows[static_cast<size_t>(row.Slot)].Id : row.Id;
    auto definition = Definitions.find(id);
    if (definition == Definitions.end()) {
      Log::Error("Generator definition for " + row.Id + " could not be found.");
      continue;
    }
    auto stat = std::find_if(stats.begin(), stats.end(), [&](const Configs::GeneratorStatConfig& s) {
      return s.World == configWorldId && s.Id == row.Id;
    });
    Orrindale::Orr::Assert(stat != stats.end(), "No generator stats for " + row.Id + " in world " + configWorldId);
    if (stat == stats.end()) continue;
    auto saved = std::find_if(record.Generators.begin(), record.Generators.end(),
                              [&](const GeneratorSaveData& g) { return g.SlotId == row.Slot; });
    if (saved == record.Generators.end()) {
      GeneratorSaveData fresh;
      fresh.SlotId = row.Slot;
      // Slot 0 starts at level 1 so that a new world has one room able to earn; the others start
      // locked at level 0.
      fresh.Level = row.Slot == 0 ? 1 : 0;
      record.Generators.push_back(fresh);
    }
    pending.push_back({&row, definition->second, &*stat});
  }
  // Pointers into the record are taken only after every append.
  ActiveGenerators.reserve(pending.size());
  for (const Pending& p : pending) {
    GeneratorSlot slot;
    slot.Config = p.Definition;
    slot.StatConfig = *p.Stat;
    slot.PrestigeSlotDefinition = *p.Row;
    slot.Owner = this;
    // A match is certain, because the first pass found or appended an entry for this slot number.
    // The dereference after the loop relies on that.
    for (auto& g : record.Generators) {
      if (g.SlotId != p.Row->Slot) continue;
      slot.SaveData = &g;
      break;
    }
    if (!SaneProgress(slot.SaveData->ProductionProgress)) slot.SaveData->ProductionProgress = 0;
    ActiveGenerators.push_back(std::move(slot));
  }
}

void Generators::UpdateGenerators(float dt) {
  // A bad frame time counts as zero, so it can neither run progress backwards nor spoil it.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  for (GeneratorSlot& slot : ActiveGenerators) {
    if (!SaneProgress(slot.SaveData->ProductionProgress)) slot.SaveData->ProductionProgress = 0;
    const double earned = CalculateMoneyEarned(dt, slot);
    // Covers slots that finished no cycle as well as amounts too small to deposit.
    // CalculateMoneyEarned has already updated the progress by then.
    if (!std::isfinite(earned) || std::abs(earned) < 0.001) continue;
    // Deposit first: a fault in a listener must never skip the pay.
    if (Economy* economy = Economy::Instance()) economy->Deposit(Economy::ActiveWorldCurrency(), earned);
    Orrindale::ActionExtensions::SafeFire(GeneratorEarnedMoney, std::pair<GeneratorSlot*, double>{&slot, earned});
  }
}

double Generators::ProcessGenerator(Stat stat, const std::string& id, double value) const {
  if (const Managers* managers = Managers::Instance()) value = managers->ProcessGenerator(stat, id, value);
  value = BatterySystem::ModifyGenerators(stat, id, value);
  // The VIP doubling applies to revenue alone and comes last, on top of what managers and the
  // booster made of the value.
  if (stat == Stat::Money && VipState::HasVIPSubscription()) value *= 2;
  return value;
}

// Advances the saved progress and returns the pay for finished cycles without depositing it, which
// is left to the caller. A locked slot, or one neither automated nor clicked, does not gather
// progress.
double Generators::CalculateMoneyEarned(float dt, GeneratorSlot& slot) {
  GeneratorSaveData& save = *slot.SaveData;
  if (save.Level == 0 || (!save.Automated && !save.Clicked)) return 0;
  save.ProductionProgress += dt;
  if (!SaneProgress(save.ProductionProgress)) {
    save.ProductionProgress = 0;
    return 0;
  }
  const float time = slot.GetProductionTime();
  const double cycles = static_cast<double>(save.ProductionProgress) / time;
  if (cycles < 1) return 0;
  if (save.Automated) {
    const double whole = std::floor(cycles);
    // The unfinished part carries over. Progress 0.5 plus 7 seconds at a cycle time of 3 makes 2.5
    // cycles: two are paid and 1.5 seconds remain.
    save.ProductionProgress = static_cast<float>(static_cast<double>(save.ProductionProgress) - time * whole);
    // Rounding can push the remainder slightly below zero.
    if (!SaneProgress(save.ProductionProgress)) save.ProductionProgress = 0;
    return slot.GetSingleTickRevenue() * whole;
  }
  // A clicked slot is paid for one cycle however much time passed. The next Click resets the
  // progress.
  save.Clicked = false;
  return slot.GetSingleTickRevenue();
}

// Applies the same cycle arithmetic as CalculateMoneyEarned but writes nothing back, so it can be
// asked repeatedly. forceNoClick ignores a running click and has no effect on an automated slot.
double Generators::SimulateMoneyEarned(double dt, const GeneratorSlot& slot, bool forceAutomated,
                                       bool forceNoClick) const {
  const GeneratorSaveData& save = *slot.SaveData;
  const bool automated = forceAutomated || save.Automated;
  if (!automated && !(save.Clicked && !forceNoClick)) return 0;
  const float progress = SaneProgress(save.ProductionProgress) ? save.ProductionProgress : 0.0f;
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  const double cycles = (static_cast<double>(progress) + dt) / slot.GetProductionTime();
  if (cycles < 1) return 0;
  return slot.GetSingleTickRevenue() * (automated ? std::floor(cycles) : 1.0);
}

int32_t Generators::LevelPurchaseAmount() {
  if (!SaveGame::GlobalData) return 1;
  return SanitizePurchaseAmount(SaveGame::GlobalData->BuyAmountPreference);
}

void Generators::SetLevelPurchaseAmount(int32_t amount) {
  if (SaveGame::GlobalData) SaveGame::GlobalData->BuyAmountPreference = SanitizePurchaseAmount(amount);
}

void Generators::TogglePurchaseAmount() { SetLevelPurchaseAmount(LevelPurchaseAmount() == 1 ? -1 : 1); }

// The returned pointer goes into ActiveGenerators and is valid until Build fills that list again.
GeneratorSlot* Generators::FindSlot(int32_t slot) {
  for (auto& g : ActiveGenerators)
    if (g.Slot() == slot) return &g;
  return nullptr;
}

// An already open slot answers false. With slots 0 and 1 open and 2 and 3 locked, slot 2 can be
// unlocked and slot 3 cannot.
bool Generators::CanUnlockInOrder(const GeneratorSlot& slot) const {
  if (slot.SaveData->Level > 0) return false;
  for (const GeneratorSlot& other : ActiveGenerators)
    if (other.Slot() < slot.Slot() && other.SaveData->Level == 0) return false;
  return true;
}

GeneratorSlot* Generators::FindById(const std::string& id) {
  for (auto& g : ActiveGenerators)
    if (g.Id() == id) return &g;
  return nullptr;
}

}  // namespace Scripts
