/*
 * Checks parsed generator and item tables in place, so that later arithmetic doesn't meet NaN,
 * infinity or an unusable time. A bad generator row is removed whole, while a bad item multiplier
 * is reset to the neutral 1 and its item stays. Each problem is logged and counted, and the counts
 * are summed for the caller.
 */
#include "backend/config/production_config_checks.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace Scripts::Configs {

namespace {

using Engine::Log;

int CheckGeneratorStats(std::vector<GeneratorStatConfig>& rows) {
  int errors = 0;
  // Captures by reference, so the count survives remove_if copying the predicate; each row is
  // tested once and logs only its first problem.
  auto bad = [&](const GeneratorStatConfig& row) {
    std::string problem;
    // The isfinite test is needed because NaN <= 0 is false and would pass the range check alone.
    if (!std::isfinite(row.ProductionTime) || row.ProductionTime <= 0)
      problem = fmt::format("ProductionTime must be a number above 0 (got {})", row.ProductionTime);
    else if (!std::isfinite(row.Coefficient) || row.Coefficient <= 1)
      problem = fmt::format("Coefficient must be a number above 1 (got {})", row.Coefficient);
    else if (!std::isfinite(row.InitialCost) || !std::isfinite(row.RevenueBase) || !std::isfinite(row.Mult) ||
             !std::isfinite(row.Add))
      problem = "InitialCost, RevenueBase, Mult and Add must be numbers";
    if (problem.empty()) return false;
    ++errors;
    Log::Error(fmt::format("GeneratorSlots row {}/{}: {}; the row is left out", row.World, row.Id, problem));
    return true;
  };
  rows.erase(std::remove_if(rows.begin(), rows.end(), bad), rows.end());
  return errors;
}

bool UsableFactor(double v) { return std::isfinite(v) && v > 0; }

int CheckItemMultipliers(std::map<std::string, ItemDefinition>& items, bool gear) {
  int errors = 0;
  for (auto& [id, item] : items) {
    for (auto& [step, m] : item.Multipliers) {
      // These names refer to the tuple's own elements, so assigning to them changes the table.
      auto& [softStart, softRepeat, timeStart, timeRepeat] = m;
      if (gear) {
        // Gear never changes cycle times; say so once here rather than every frame.
        if (timeStart != 1 || timeRepeat != 1) {
          ++errors;
          Log::Error(fmt::format("NO TIME MULTS IN GEAR PLZ: gear {} rank {} has time multipliers {} and {}; they are "
                                 "ignored",
                                 id, step, timeStart, timeRepeat));
          // Both times are reset even if one was fine: gear times 0.5 and 1 become 1 and 1, with
          // one error.
          timeStart = timeRepeat = 1;
        }
      } else if (!UsableFactor(timeStart) || !UsableFactor(timeRepeat)) {
        ++errors;
        Log::Error(fmt::format("Managers row {} rank {}: time multipliers must be numbers above 0 (got {} and {}); "
                               "1 is used",
                               id, step, timeStart, timeRepeat));
        timeStart = timeRepeat = 1;
      }
      // Only finiteness is checked, so zero or negative money multipliers pass. A step with bad
      // times and bad money counts as two errors.
      if (!std::isfinite(softStart) || !std::isfinite(softRepeat)) {
        ++errors;
        Log::Error(fmt::format("Managers row {} rank {}: money multipliers must be numbers; 1 is used", id, step));
        softStart = softRepeat = 1;
      }
    }
  }
  return errors;
}

}  // namespace

int CheckProductionTables(ConfigTables& tables) {
  int errors = CheckGeneratorStats(tables.GeneratorSlots);
  errors += CheckItemMultipliers(tables.Managers, false);
  errors += CheckItemMultipliers(tables.Businesses, false);
  errors += CheckItemMultipliers(tables.Gear, true);
  return errors;
}

}  // namespace Scripts::Configs
