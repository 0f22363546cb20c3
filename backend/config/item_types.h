#pragma once
// Kinds and rarities of collectible items, shared by the configuration, the
// inventory and the screens.
#include "engine/fields/enum_names.h"

namespace Scripts {

enum class ItemType { Manager = 0, Business = 1, Gear = 2 };
VH_ENUM_NAMES(ItemType, Manager, Business, Gear)

enum class Rarity { INVALID = -1, Common = 0, Rare = 1, Epic = 2, Legendary = 3 };
VH_ENUM_NAMES(Rarity, INVALID, Common, Rare, Epic, Legendary)

}  // namespace Scripts
