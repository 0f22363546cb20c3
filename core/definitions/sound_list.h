#pragma once
// The sounds a package holds, by name, with their play volume; the sound
// manager loads each "Sound" asset (WAV bytes) named here.
#include <string>
#include <vector>

#include "engine/fields/fields.h"

namespace Scripts::AssetDefinitions {

struct SoundEntry {
  std::string Name;
  float Volume = 1;
  VH_FIELDS(SoundEntry, Name, Volume)
};

struct SoundList {
  static constexpr std::string_view AssetType = "SoundList";
  std::vector<SoundEntry> Sounds;
  VH_FIELDS(SoundList, Sounds)
};

}  // namespace Scripts::AssetDefinitions
