/*
 * Passes the world's mission calls on to the current Missions component, and adds that component
 * to the active world's root if there is none yet. Only MissionsInitialize creates it; without an
 * instance the other calls do nothing or return an empty list.
 */
#include "meta/run_meta_services.h"

#include "core/worlds.h"
#include "engine/core/log.h"
#include "meta/missions.h"

namespace Scripts {

void RunMetaServices::MissionsInitialize() {
  Missions* missions = Missions::TryInstance();
  if (!missions) {
    // A world template without its own missions component gets a plain one.
    Worlds* worlds = Worlds::Instance();
    Engine::SceneObject* root = worlds ? worlds->ActiveWorldRoot.Get() : nullptr;
    if (!root) {
      Engine::Log::Error("No world to hold the missions");
      return;
    }
    missions = root->AddComponent<Missions>();
  }
  missions->Initialize();
}

void RunMetaServices::MissionsUpdateMissions() {
  if (Missions* missions = Missions::Instance()) missions->UpdateMissions();
}

void RunMetaServices::MissionsCleanUp() {
  if (Missions* missions = Missions::Instance()) missions->CleanUp();
}

// The ids are copied in list order, so the result stays valid when the active list changes.
std::vector<std::string> RunMetaServices::MissionsActiveIds() const {
  std::vector<std::string> ids;
  if (const Missions* missions = Missions::Instance())
    for (const auto& m : missions->ActiveMissions) ids.push_back(m->Config.Id);
  return ids;
}

}  // namespace Scripts
