#pragma once
// Loaded skeleton data by name. Content packages carry it as the asset type
// "SkeletonData"; its attachments name sprites of the packages' atlases.
// A name that fails to load is reported once and stays missing.
#include <string_view>

#include "engine/skeleton/skeleton_data.h"

namespace Engine::Skeletal {

class SkeletonLibrary {
 public:
  static constexpr std::string_view AssetType = "SkeletonData";
  // Registered data, else the first loaded package that holds the asset; nullptr when none.
  static SkeletonDataPtr Find(std::string_view name);
  static void Register(std::string name, SkeletonDataPtr data);
  static void Clear();
};

}  // namespace Engine::Skeletal
