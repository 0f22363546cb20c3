#pragma once
// The forced-update record ("UpdateConfigs") and the creator statistics that
// come with the login ("YoutubeStats").
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fields/fields.h"

namespace Scripts::Configs {

struct UpdateConfigs {
  std::vector<std::string> AcceptableVersions;
  bool Force = false;
  std::string Title;  // empty: "Update Required!"
  std::string Text;   // empty: the store sentence

  VH_FIELDS(UpdateConfigs, AcceptableVersions, Force, Title, Text)
};

struct VidlingStats {
  int32_t subscriberCount = 0;
  uint64_t viewCount = 0;
  int32_t videoCount = 0;

  VH_FIELDS(VidlingStats, subscriberCount, viewCount, videoCount)
};

}  // namespace Scripts::Configs
