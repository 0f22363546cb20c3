#pragma once
// Wiring of production: the ads service's view of the ledger and the toast,
// and the services and overlays production adds to the Main scene.
#include "engine/core/scene_object.h"

namespace Vidhouse {

void WireProduction();
// Adds OrrAds to the Main scene's services and the ad stand-in's countdown screen.
void BuildProductionServices(Engine::SceneObject* services);

}  // namespace Vidhouse
