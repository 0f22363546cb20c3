#pragma once
// The look of one currency: icon, names, in-text sprite, arrival sound.
// Asset name = currency code ("HA", "SU", "main_Soft", ...), in "common".
#include <string>

#include "engine/core/math.h"
#include "engine/fields/fields.h"
#include "engine/fields/math_codecs.h"
#include "engine/ui/asset_codecs.h"
#include "engine/ui/sprite.h"

namespace Scripts::AssetDefinitions {

struct CurrencyDefinition {
  static constexpr std::string_view AssetType = "CurrencyDefinition";

  Engine::SpritePtr Icon;
  std::string DisplayName;
  std::string InTextIconName;  // sprite used inside rich text
  std::string Description;
  std::string StoreName;
  std::string LerpSound;       // played as its icons arrive
  std::string SpriteString;    // cache of the in-text tag; empty in the asset
  Engine::Color ScrollTextColor{1, 1, 1, 1};

  VH_FIELDS(CurrencyDefinition, Icon, DisplayName, InTextIconName, Description, StoreName, LerpSound, SpriteString,
            ScrollTextColor)

  // "<sprite name=X>", built on the first call and kept for the run, so later
  // calls return the same text even if InTextIconName changes.
  const std::string& GetSpriteString() {
    if (SpriteString.empty()) SpriteString = "<sprite name=" + InTextIconName + ">";
    return SpriteString;
  }
};

}  // namespace Scripts::AssetDefinitions
