#pragma once
// Shared sprite lists of "common" (the first asset of its kind is used).
#include <string>
#include <vector>

#include "engine/fields/fields.h"
#include "engine/ui/asset_codecs.h"
#include "engine/ui/sprite.h"

namespace Scripts::AssetDefinitions {

struct Sprites {
  static constexpr std::string_view AssetType = "Sprites";

  Engine::SpritePtr Checkbox;
  Engine::SpritePtr CheckboxChecked;
  std::vector<Engine::SpritePtr> IAPIcons;
  std::vector<Engine::SpritePtr> ShopBackgrounds;
  std::vector<Engine::SpritePtr> PrestigeIcons;
  std::vector<Engine::SpritePtr> CharacterCusomization;  // spelled as the content names it
  std::vector<std::string> SaleItems;                    // item ids

  VH_FIELDS(Sprites, Checkbox, CheckboxChecked, IAPIcons, ShopBackgrounds, PrestigeIcons, CharacterCusomization,
            SaleItems)
};

}  // namespace Scripts::AssetDefinitions
