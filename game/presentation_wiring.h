#pragma once
// The presentation layer's part of the wiring: its components, the audio
// device, the widgets' click sound, and the services it adds to the Main scene.
namespace Engine {
class SceneObject;
}

namespace Vidhouse {

// Called once from WireServices(), after the renderer is installed.
void WirePresentation();
// Called while the Main scene is built, with its services object.
void AddPresentationServices(Engine::SceneObject* services);

}  // namespace Vidhouse
