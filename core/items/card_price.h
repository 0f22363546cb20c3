#pragma once
// The price of one missing card bought with in-game currency, by the item's
// rarity, from the game settings. The device shows it and the server charges
// it from its own settings: both link this one rule.
#include <cstdint>
#include <optional>

#include "backend/config/item_types.h"
#include "backend/game_settings_object.h"

namespace Scripts::ItemRules {

// None when cards of that rarity are not for sale: a price that is not
// positive (Legendary cards have none unless the settings give one).
std::optional<int64_t> CardPrice(const GameSettingsObject& settings, Rarity rarity);

}  // namespace Scripts::ItemRules
