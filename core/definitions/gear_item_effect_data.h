#pragma once
// The display of one kind of gear effect on the character customization
// screen: its icon and texts, set up with the screen (one entry per kind).
#include <cstdint>
#include <string>

#include "engine/fields/enum_names.h"
#include "engine/fields/fields.h"
#include "engine/ui/asset_codecs.h"
#include "engine/ui/sprite.h"

namespace Scripts {

// What a gear item boosts: the cycle time or the views of a cycle.
enum class EffectType : int32_t { Time = 0, Income = 1 };
VH_ENUM_NAMES(EffectType, Time, Income)

struct GearItemEffectData {
  ::Scripts::EffectType EffectType = ::Scripts::EffectType::Time;
  Engine::SpritePtr GlobalIcon;
  std::string TargetedDescription;
  std::string GlobalDescription;

  VH_FIELDS(GearItemEffectData, EffectType, GlobalIcon, TargetedDescription, GlobalDescription)
};

}  // namespace Scripts
