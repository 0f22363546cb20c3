#pragma once
// One collectible item (vidling, business or gear), built from "Managers".
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "backend/config/item_types.h"
#include "backend/records/gear_slot_data.h"

namespace Engine {
struct Sprite;
}

namespace Scripts::Configs {

// (start money, repeat money, start time, repeat time)
using ItemMultipliers = std::tuple<double, double, double, double>;

struct ItemDefinition {
  std::string Id;
  ItemType Type = ItemType::Manager;
  std::string World;
  std::string AffectId;  // generator id, or "global"
  ::Scripts::Rarity Rarity = ::Scripts::Rarity::INVALID;
  int32_t UnlockPrestige = 0;
  // Rank step -> multipliers. Kept as a list in sheet order: readers walk the
  // steps in that order up to the first one above the item's rank.
  std::vector<std::pair<int32_t, ItemMultipliers>> Multipliers;
  std::string DisplayIcon;
  std::string DisplayName;
  std::string SkinName;
  std::string LinkBackURL;
  ::Scripts::GearSlot GearSlot = ::Scripts::GearSlot::INVALID;
  Sex GearSex = Sex::INVALID;
  bool GearColourable = false;
  bool GearIsDefault = false;
  // The sprites (DisplayIcon, + "_Full", + "_Head") are loaded by the items
  // service from the content packages; the configuration carries only names,
  // so these are not table fields.
  std::shared_ptr<const Engine::Sprite> Icon;
  std::shared_ptr<const Engine::Sprite> FullIcon;
  std::shared_ptr<const Engine::Sprite> HeadIcon;

  const ItemMultipliers* FindMultipliers(int32_t level) const {
    for (const auto& [step, m] : Multipliers)
      if (step == level) return &m;
    return nullptr;
  }
};

}  // namespace Scripts::Configs
