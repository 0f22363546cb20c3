/*
 * Turns a seed and a bundle's configuration into item and currency counts.
 * LocalGrantBundleItemToPlayer finds the bundle and its category rates, then OpenBundle makes the
 * draws from one generator: the hardcoded drops first, then each chance drop with its root picks,
 * currencies and cards. Since each draw moves the shared generator on, adding, skipping or
 * reordering one changes the results after it.
 */
#include "core/items/gacha_opening.h"

#include <limits>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace Scripts {

int32_t OrderedCounts::Get(const std::string& id) const {
  for (const auto& [key, value] : entries_)
    if (key == id) return value;
  return 0;
}

void OrderedCounts::Add(const std::string& id, int32_t amount) {
  for (auto& [key, value] : entries_) {
    if (key != id) continue;
    const int64_t sum = static_cast<int64_t>(value) + amount;
    value = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
    return;
  }
  entries_.emplace_back(id, amount);
}

std::map<std::string, int32_t> OrderedCounts::ToMap() const {
  std::map<std::string, int32_t> out;
  for (const auto& [key, value] : entries_) out[key] = value;
  return out;
}

// Up to 64 drops use the inline array and heap_ stays empty; Used and Mark choose by the same
// limit.
GachaOpening::UsedMarks::UsedMarks(size_t count) : count_(count) {
  if (count > kInline) heap_.assign(count, false);
}

int32_t GachaOpening::RollNumber(SharedRNG& rand, const WeightedDrop& drop) {
  // The unsigned steps make wraparound well defined for extreme ranges. With Min 2, Max 5 and a
  // draw of 0.7, the span is 3, 2.1 truncates to 2 and the result is 4.
  const int32_t span = static_cast<int32_t>(static_cast<uint32_t>(drop.Max) - static_cast<uint32_t>(drop.Min));
  const double roll = rand.GetUniform() * static_cast<double>(span);
  return static_cast<int32_t>(static_cast<uint32_t>(drop.Min) + static_cast<uint32_t>(static_cast<int32_t>(roll)));
}

namespace {

using Bundle = Configs::BundleCustomData;

void PickCard(GachaOpening::SharedRNG& rand, const CategoryRates* rates, const std::string& category,
              const OwnedItems& owned, int32_t amount, OrderedCounts& items) {
  const auto it = rates ? rates->find(category) : CategoryRates::const_iterator();
  // A missing category returns before the draw, unlike a category with no eligible card, which
  // still uses one.
  if (!rates || it == rates->end()) {
    Engine::Log::Warning("Could not get drop for category " + category);
    return;
  }
  auto eligible = [&owned](const Configs::WeightedDrop& d) { return !d.MustOwn || owned.count(d.Drop) > 0; };
  // Summed in double, while SelectFromList sums in float; changing either could move a pick at a
  // boundary.
  double sum = 0;
  for (const auto& entry : it->second)
    if (eligible(entry)) sum += entry.Weight;
  // With eligible weights 1 and 3 and a draw of 0.5, t starts at 2, drops to 1, then to -2, so the
  // second card is picked.
  double t = sum * rand.GetUniform();
  for (const auto& entry : it->second) {
    if (!eligible(entry)) continue;
    t -= entry.Weight;
    if (t <= 0) {
      items.Add(entry.Drop, amount);
      return;
    }
  }
}

}  // namespace

GachaOpening::OpeningResult GachaOpening::OpenBundle(const Bundle& bundle, const CategoryRates* rates,
                                                     const OwnedItems& owned, uint32_t seed) {
  OpeningResult result;
  SharedRNG rand(seed);
  for (const auto& drop : bundle.HardcodedDrops) result.Items.Add(drop.Drop, RollNumber(rand, drop));

  for (const auto& chance : bundle.ChanceDrops) {
    // The marks belong to this opening, not to the shared configuration.
    UsedMarks used(chance.Drops.size());
    // Drawn before either test, so a chance drop that fails or has no picks still uses exactly one
    // draw.
    const double r = rand.GetUniform();
    if (r > static_cast<double>(chance.Chance) || chance.DropCount < 1) continue;
    for (int32_t pick = 0; pick < chance.DropCount; ++pick) {
      const Bundle::RootDrop* root = SelectFromList(rand, chance.Drops, &used);
      if (!root) continue;  // no root: this repetition ends after its one draw
      const int32_t rolls = RollNumber(rand, *root);
      // The pointer offset gives the root's index. Marking it keeps later picks of this chance
      // drop from choosing it again, even if it rolled 0 times.
      used.Mark(static_cast<size_t>(root - chance.Drops.data()));
      for (int32_t roll = 0; roll < rolls; ++roll) {
        for (const auto& list : root->Drops.Currencies) {
          const Bundle::CurrencyDrop* c = SelectFromList(rand, list);
          if (!c) continue;
          result.Currencies.Add(c->Drop, RollNumber(rand, *c));
        }
        for (const auto& list : root->Drops.Cards) {
          const Bundle::ManagerDrop* m = SelectFromList(rand, list);
          if (!m) continue;
          // The category is weighed against the stored DropsWeight, not a fresh sum, so a total
          // above the real weights can end in no pick.
          const Bundle::CategoryDrop* cat = SelectFromList(rand, m->DropsWeight, m->Drops);
          if (!cat) continue;
          // The amount is drawn before the card, and also when the category then turns out to have
          // no rates.
          const int32_t amount = RollNumber(rand, *m);
          PickCard(rand, rates, cat->Category, owned, amount, result.Items);
        }
      }
    }
  }
  return result;
}

GachaOpening::OpeningResult GachaOpening::LocalGrantBundleItemToPlayer(const Configs::ConfigTables& tables,
                                                                       const std::string& mainWorldId,
                                                                       const std::string& bundleItemId,
                                                                       int32_t prestige, const OwnedItems& owned,
                                                                       uint32_t seed) {
  const auto world = tables.ConfigBundleData.find(mainWorldId);
  if (world == tables.ConfigBundleData.end()) return {};
  const auto bundle = world->second.find(bundleItemId);
  if (bundle == world->second.end()) return {};
  // Missing rates do not stop the opening: hardcoded drops and currencies are still granted, and
  // only the category cards come up empty.
  const CategoryRates* rates = nullptr;
  const auto worldRates = tables.PrestigeDropRates.find(mainWorldId);
  if (worldRates == tables.PrestigeDropRates.end()) {
    Engine::Log::Error("Failed to find world drop rates for world: " + mainWorldId);
  } else {
    const auto atPrestige = worldRates->second.find(Configs::PrestigeDropKey(prestige));
    if (atPrestige == worldRates->second.end() || atPrestige->second.empty())
      Engine::Log::Error(fmt::format("Failed to find PrestigeDropRate data for prestige {0}", prestige));
    else
      rates = &atPrestige->second;
  }
  return OpenBundle(bundle->second, rates, owned, seed);
}

}  // namespace Scripts
