#pragma once
// The look of one crate. Asset name = crate id ("CommonCrate"), in "common".
#include <string>

#include "engine/core/math.h"
#include "engine/fields/fields.h"
#include "engine/fields/math_codecs.h"
#include "engine/ui/asset_codecs.h"
#include "engine/ui/sprite.h"

namespace Scripts::AssetDefinitions {

struct CrateDefinition {
  static constexpr std::string_view AssetType = "CrateDefinition";

  Engine::SpritePtr CrateImage;
  // Name of the crate's skeletal-animation data asset ("Skeleton" in the
  // package); empty while the crate has only its still picture.
  std::string Skeleton;
  std::string SkinName;
  Engine::Color TopColor{1, 1, 1, 1};
  Engine::Color BottomColor{1, 1, 1, 1};
  Engine::Color TileColor{1, 1, 1, 1};
  std::string RevealSound;

  VH_FIELDS(CrateDefinition, CrateImage, Skeleton, SkinName, TopColor, BottomColor, TileColor, RevealSound)
};

}  // namespace Scripts::AssetDefinitions
