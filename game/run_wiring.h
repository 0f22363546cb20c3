#pragma once
// The run of a world (missions and prestige) joined to the game.
namespace Engine {
class SceneObject;
}

namespace Vidhouse {

// Installs the missions as the meta features' world entries.
void WireRunOfWorld();
// Adds the run's app-lifetime services under the scene's services object.
void AddRunServices(Engine::SceneObject* services);

}  // namespace Vidhouse
