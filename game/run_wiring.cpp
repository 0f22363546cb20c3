/*
 * Hands the game the meta services for a world's run and gives the mission push notifications a
 * scene object of their own.
 */
#include "game/run_wiring.h"

#include <memory>

#include "core/neighbour_services.h"
#include "engine/core/scene_object.h"
#include "meta/mission_push_notification.h"
#include "meta/run_meta_services.h"

namespace Vidhouse {

// Ownership of the services object passes to Neighbours.
void WireRunOfWorld() { Scripts::Neighbours::Install(std::make_unique<Scripts::RunMetaServices>()); }

void AddRunServices(Engine::SceneObject* services) {
  Engine::SceneObject* holder = Engine::SceneObject::Create("MissionPushNotification", services);
  holder->AddComponent<Scripts::MissionPushNotification>();
}

}  // namespace Vidhouse
