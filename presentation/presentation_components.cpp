/*
 * Start-up wiring: makes the presentation components known to the registry and gives the toolkit's
 * widgets a click sound that forwards to the sound manager.
 */
#include "presentation/presentation_components.h"

#include "engine/core/component_registry.h"
#include "presentation/character_customization.h"
#include "presentation/room_paths.h"
#include "presentation/sound_manager.h"
#include "presentation/test_animation.h"
#include "toolkit/ui/ui_services.h"

namespace Scripts {
namespace {
// Buttons and windows name their sounds; the sound manager plays them.
class SoundManagerButtonSound final : public Orrindale::IButtonSound {
 public:
  void PlayOneShot(std::string_view soundName) override {
    // Looked up at each click, so the adapter can be installed before a sound manager exists;
    // until then the sound is dropped.
    if (auto* sounds = SoundManager::Instance()) sounds->PlayOneShot(soundName);
  }
};
}  // namespace

void RegisterPresentationComponents() {
  Engine::ComponentRegistry::Register<SoundManager>();
  Engine::ComponentRegistry::Register<TestAnimation>();
  Engine::ComponentRegistry::Register<CharacterCustomization>();
  RegisterRoomComponents();
  Orrindale::IButtonSound::Install(std::make_shared<SoundManagerButtonSound>());
}

}  // namespace Scripts
