#pragma once
// The meta features' side of the world's life that this game builds now:
// the missions. Other meta entries keep their defaults.
#include "core/neighbour_services.h"

namespace Scripts {

class RunMetaServices : public MetaServices {
 public:
  void MissionsInitialize() override;
  void MissionsUpdateMissions() override;
  void MissionsCleanUp() override;
  std::vector<std::string> MissionsActiveIds() const override;
};

}  // namespace Scripts
