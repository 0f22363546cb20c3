#include "screens/overlays/world_window_layer.h"

#include "engine/core/scene_object.h"
#include "screens/overlays/system_overlays.h"
#include "screens/overlays/data_sync_error.h"
#include "screens/window_manager.h"

namespace Scripts::UI {

void WorldWindowLayer::Awake() {
  Engine::SceneObject* world = GetSceneObject();
  if (!world || world->FindChild(LayerName)) return;  // a copy of a world that already has one
  // A template that brings its own window manager (with its own windows) keeps
  // it; the layer only adds what every world needs. One manager per world.
  WindowManager* manager = world->GetComponentInChildren<WindowManager>(true);
  if (!manager) manager = BuildWindowLayer(world);
  if (!manager->GetSceneObject()->GetComponentInChildren<DataSyncError>(true))
    BuildDataSyncError(manager->GetSceneObject());
}

}  // namespace Scripts::UI
