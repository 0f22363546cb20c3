#pragma once
// One house of the world package: its pictures and its background template.
#include <string>

#include "engine/content/content_package.h"
#include "engine/fields/fields.h"
#include "engine/ui/asset_codecs.h"
#include "engine/ui/sprite.h"

struct HouseDefinition {
  static constexpr std::string_view AssetType = "HouseDefinition";

  std::string DisplayName;
  Engine::SpritePtr Roof;
  Engine::SpritePtr Walls;
  Engine::SpritePtr MovingSprite;
  Engine::SpritePtr GachaSprite;
  Engine::SpritePtr Room;
  Engine::Content::TemplateRef BackgroundTemplate;

  VH_FIELDS(HouseDefinition, DisplayName, Roof, Walls, MovingSprite, GachaSprite, Room, BackgroundTemplate)
};
