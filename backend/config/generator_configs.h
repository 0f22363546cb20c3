#pragma once
// Generator economy ("GeneratorSlots") and the generator slots of each world
// at each prestige count (built from "Prestiges").
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/fields/fields.h"

namespace Scripts::Configs {

// InitialCost, RevenueBase, Mult and Add are already scaled by the global
// currency modifier once the table is loaded.
struct GeneratorStatConfig {
  std::string World;
  std::string Id;
  double InitialCost = 0;
  double Coefficient = 0;
  float ProductionTime = 0;
  double RevenueBase = 0;
  double Mult = 0;
  double Add = 0;  // next level costs Mult * Coefficient^level + Add

  VH_FIELDS(GeneratorStatConfig, World, Id, InitialCost, Coefficient, ProductionTime, RevenueBase, Mult, Add)
};

struct GeneratorSlotDefinition {
  int32_t Slot = 0;
  std::string Id;
  std::string AutomatingManager;
  int32_t AutomatingLevel = 0;
  double AutomationCost = 0;  // already scaled by the global currency modifier
  // (level, total multiplier from that level on), ascending by level.
  std::vector<std::pair<uint32_t, double>> Milestone;
};

}  // namespace Scripts::Configs
