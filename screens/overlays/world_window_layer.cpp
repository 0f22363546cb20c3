#include "screens/overlays/world_window_layer.h"

#include "engine/core/scene_object.h"
#include "screens/overlays/system_overlays.h"
#include "screens/window_manager.h"

namespace Scripts::UI {

void WorldWindowLayer::Awake() {
  Engine::SceneObject* world = GetSceneObject();
  if (!world || world->FindChild(LayerName)) return;  // a copy of a world that already has one
  WindowManager* manager = BuildWindowLayer(world);
  BuildDataSyncError(manager->GetSceneObject());
}

}  // namespace Scripts::UI
