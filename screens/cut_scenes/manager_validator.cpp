/*
 * Looks up each manager's skin name in one skeleton and collects a line for each name not found;
 * the member overload finds the skeleton by name and hands it to the static one.
 */
#include "screens/cut_scenes/manager_validator.h"

#include "core/managers.h"
#include "engine/core/log.h"
#include "engine/skeleton/skeleton_library.h"

namespace Scripts {

std::vector<std::string> ManagerValidator::Check() const {
  Engine::Skeletal::SkeletonDataPtr data = Engine::Skeletal::SkeletonLibrary::Find(SkeletonDataName);
  return Check(data.get());
}

// Null data counts as a skeleton without skins, so every vidling is then reported.
std::vector<std::string> ManagerValidator::Check(const Engine::Skeletal::SkeletonData* data) {
  std::vector<std::string> missing;
  if (const Managers* managers = Managers::Instance())
    for (const Configs::ItemDefinition& vidling : managers->AllManagers)
      if (!data || !data->FindSkin(vidling.SkinName)) {
        missing.push_back("No skin: " + vidling.SkinName + ", " + vidling.Id);
        Engine::Log::Error(missing.back());
      }
  Engine::Log::Info("All checked!");
  return missing;
}

}  // namespace Scripts
