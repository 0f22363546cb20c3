#pragma once
// ManagerValidator: a developers' check that every vidling of the world
// names a skin its skeleton has. Nothing in the game runs it on its own.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/skeleton/skeleton_data.h"

namespace Scripts {

class ManagerValidator : public Engine::Component {
  VH_COMPONENT(ManagerValidator, Engine::Component)

 public:
  std::string SkeletonDataName = "vidling";
  VH_FIELDS(ManagerValidator, SkeletonDataName)

  // Logs "No skin: <skin>, <id>" for each vidling whose skin is missing, then
  // "All checked!"; returns the lines it logged as errors.
  std::vector<std::string> Check() const;
  // The same against explicit data (tests, tools).
  static std::vector<std::string> Check(const Engine::Skeletal::SkeletonData* data);
};

}  // namespace Scripts
