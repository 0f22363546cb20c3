#include "game/presentation_wiring.h"

#include "engine/audio/audio_system.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_audio_device.h"
#include "presentation/presentation_components.h"
#include "presentation/sound_manager.h"

namespace Vidhouse {

void WirePresentation() {
  Scripts::RegisterPresentationComponents();
  // Sound only with a window: headless runs and CI keep the null device,
  // which stays silent but still moves clip time on.
  const Engine::Renderer* renderer = Engine::UiRendering::Current();
  std::unique_ptr<Engine::Audio::AudioDevice> device;
  if (renderer && renderer->Name() == "window") device = Engine::OpenSdlAudioDevice();
  Engine::Audio::AudioSystem::Install(std::move(device));
}

void AddPresentationServices(Engine::SceneObject* services) {
  Engine::SceneObject::Create("SoundManager", services)->AddComponent<Scripts::SoundManager>();
}

}  // namespace Vidhouse
