/*
 * Picks the settings price for a rarity, with unlisted rarities priced as Legendary, and turns 0
 * or less into none so that it never reads as free.
 */
#include "core/items/card_price.h"

namespace Scripts::ItemRules {

std::optional<int64_t> CardPrice(const GameSettingsObject& settings, Rarity rarity) {
  int64_t price = 0;
  switch (rarity) {
    case Rarity::Common: price = settings.BuyManagerCommonCardCost; break;
    case Rarity::Rare: price = settings.BuyManagerRareCardCost; break;
    case Rarity::Epic: price = settings.BuyManagerEpicCardCost; break;
    default: price = settings.BuyManagerLegendaryCardCost; break;
  }
  if (price <= 0) return std::nullopt;
  return price;
}

}  // namespace Scripts::ItemRules
