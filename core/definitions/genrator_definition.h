#pragma once
// The pictures of one generator (a room's game), in the world's generator
// package. The type name is spelled as the content names it.
#include <string>

#include "engine/fields/fields.h"
#include "engine/ui/asset_codecs.h"
#include "engine/ui/sprite.h"

namespace Scripts::AssetDefinitions {

struct GenratorDefinition {
  static constexpr std::string_view AssetType = "GenratorDefinition";

  std::string DisplayName;
  Engine::SpritePtr Background;
  Engine::SpritePtr Icon;
  Engine::SpritePtr Game;
  Engine::SpritePtr GameBackground;
  std::string Id;  // generator id

  VH_FIELDS(GenratorDefinition, DisplayName, Background, Icon, Game, GameBackground, Id)
};

}  // namespace Scripts::AssetDefinitions
