#include "game/presentation_wiring.h"

#include "engine/audio/audio_system.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_audio_device.h"
#include "core/inventory.h"
#include "presentation/character_customization.h"
#include "presentation/generator_managers.h"
#include "presentation/room_paths.h"
#include "screens/games/generators_panel.h"
#include "screens/pages/panel.h"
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
  // Room walkers stand still while the games page is not the one shown.
  Scripts::RoomManager::Calls().GamesScreenHidden = [] {
    return Scripts::UI::Panel::ActivePanel && !Scripts::UI::Panel::IsActive<Scripts::UI::GeneratorsPanel>();
  };
  Scripts::InstallGeneratorWalkers();
  // The avatar's wardrobe: gear the player owns, at its rank.
  Scripts::CharacterCustomization::Calls().OwnedGear = [](const std::string& id) -> std::optional<Scripts::GearPiece> {
    Scripts::Inventory* inventory = Scripts::Inventory::Instance();
    const Scripts::ItemInstance* item = inventory ? inventory->GetItem(id) : nullptr;
    if (!item) return std::nullopt;
    return Scripts::GearPiece{nullptr, id, item->Rank, item->ItemCount};
  };
}

void AddPresentationServices(Engine::SceneObject* services) {
  Engine::SceneObject::Create("SoundManager", services)->AddComponent<Scripts::SoundManager>();
}

}  // namespace Vidhouse
