/*
 * Finds bundles whose amounts, weights or counts cannot be drawn from and takes them out of the
 * table. UnsoundBundleReason checks the hardcoded drops, then follows each chance drop through its
 * roots to the currency and card entries and their categories, stopping at the first problem with
 * a text that says where it is. RefuseUnsoundBundles applies it to every bundle, and
 * LoadConfigTables adds the number removed to its error count.
 */
#include "backend/config/bundle_validation.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace Scripts::Configs {
namespace {

using Drop = BundleCustomData::WeightedDrop;

// Shared by all the drop types derived from WeightedDrop. The isfinite test is needed because NaN
// passes a "below 0" comparison. Min 3 with Max 3 is accepted, Min 3 with Max 2 is not.
std::optional<std::string> CheckDrop(const Drop& d, const std::string& what) {
  if (d.Min < 0) return fmt::format("{} has Min {} below 0", what, d.Min);
  if (d.Max < d.Min) return fmt::format("{} has Max {} below its Min {}", what, d.Max, d.Min);
  if (!std::isfinite(d.Weight) || d.Weight < 0) return fmt::format("{} has weight {}", what, d.Weight);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> UnsoundBundleReason(const BundleCustomData& bundle) {
  for (size_t i = 0; i < bundle.HardcodedDrops.size(); ++i)
    if (auto why = CheckDrop(bundle.HardcodedDrops[i], fmt::format("hardcoded drop {}", i))) return why;
  for (size_t c = 0; c < bundle.ChanceDrops.size(); ++c) {
    const auto& chance = bundle.ChanceDrops[c];
    const std::string where = fmt::format("chance drop {}", c);
    if (!std::isfinite(chance.Chance) || chance.Chance < 0) return fmt::format("{} has chance {}", where, chance.Chance);
    // Compared as signed numbers, since against a size_t a negative count would turn into a huge
    // one. Drawing 2 of 2 roots passes, 3 of 2 is refused.
    if (chance.DropCount > static_cast<int64_t>(chance.Drops.size()))
      return fmt::format("{} draws {} of only {} root drops", where, chance.DropCount, chance.Drops.size());
    for (size_t r = 0; r < chance.Drops.size(); ++r) {
      const auto& root = chance.Drops[r];
      const std::string rootWhere = fmt::format("{} root {}", where, r);
      if (auto why = CheckDrop(root, rootWhere)) return why;
      for (size_t l = 0; l < root.Drops.Currencies.size(); ++l)
        for (size_t e = 0; e < root.Drops.Currencies[l].size(); ++e)
          if (auto why = CheckDrop(root.Drops.Currencies[l][e], fmt::format("{} currency list {} entry {}", rootWhere, l, e)))
            return why;
      for (size_t l = 0; l < root.Drops.Cards.size(); ++l) {
        for (size_t e = 0; e < root.Drops.Cards[l].size(); ++e) {
          const auto& m = root.Drops.Cards[l][e];
          const std::string cardWhere = fmt::format("{} card list {} entry {}", rootWhere, l, e);
          if (auto why = CheckDrop(m, cardWhere)) return why;
          float sum = 0;  // single precision, as the opening sums
          for (size_t k = 0; k < m.Drops.size(); ++k) {
            if (auto why = CheckDrop(m.Drops[k], fmt::format("{} category {}", cardWhere, k))) return why;
            sum += m.Drops[k].Weight;
          }
          // With category weights 1 and 2 the sum is 3: a DropsWeight of 3 or 2.5 passes and 3.5
          // is refused. An entry without categories passes only with 0.
          if (!std::isfinite(m.DropsWeight) || m.DropsWeight < 0 || m.DropsWeight > sum)
            return fmt::format("{} has DropsWeight {} above the sum {} of its categories", cardWhere, m.DropsWeight, sum);
        }
      }
    }
  }
  return std::nullopt;
}

// erase returns the next entry, so the iterator advances by itself only when the bundle is kept. A
// world that loses all its bundles stays in the table with an empty map.
int RefuseUnsoundBundles(BundleDataTable& table) {
  int removed = 0;
  for (auto& [world, bundles] : table) {
    for (auto it = bundles.begin(); it != bundles.end();) {
      if (auto why = UnsoundBundleReason(it->second)) {
        Engine::Log::Error("Refused bundle " + it->first + " of world " + world + ": " + *why);
        it = bundles.erase(it);
        ++removed;
      } else {
        ++it;
      }
    }
  }
  return removed;
}

}  // namespace Scripts::Configs
