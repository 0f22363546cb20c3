// The games page's house: which house the world shows and how its pictures
// and backdrop dress the page's roof, background and rooms.
#include <algorithm>
#include <cctype>

#include "backend/save_game.h"
#include "backend/ui/orr_asset_bundles.h"
#include "core/neighbour_services.h"
#include "core/worlds.h"
#include "engine/content/content_package.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "screens/games/generators_panel.h"

namespace Scripts::UI {

std::string GeneratorsPanel::HouseIdForActiveWorld() {
  Worlds* worlds = Worlds::Instance();
  if (!worlds || !worlds->ActiveWorldConfig) return {};
  const Configs::WorldConfig& world = *worlds->ActiveWorldConfig;
  if (Neighbours::Meta().EventsInEvent() || !SaveGame::GlobalData) return world.StartingHouse;
  // The first visit records the starting house; a later move replaces it.
  auto [it, inserted] = SaveGame::GlobalData->WorldToHouse.try_emplace(world.Id, world.StartingHouse);
  return it->second;
}

void GeneratorsPanel::LoadConfiguredHouse() {
  const std::string id = HouseIdForActiveWorld();
  Worlds* worlds = Worlds::Instance();
  std::shared_ptr<const HouseDefinition> house;
  if (!id.empty() && worlds && worlds->ActiveWorldConfig) {
    // Houses live in the world's own package ("main-world" for world "Main").
    std::string package = worlds->ActiveWorldConfig->WorldToLoad;
    std::transform(package.begin(), package.end(), package.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    package += "-world";
    auto it = Orrindale::OrrAssetBundles::Bundles.find(package);
    if (it != Orrindale::OrrAssetBundles::Bundles.end() && it->second &&
        it->second->Contains(HouseDefinition::AssetType, id))
      house = it->second->LoadAsset<HouseDefinition>(id);
  }
  if (!house) {
    // The page keeps the roof, background and walls it was built with.
    Engine::Log::Error("Could not find house for id: " + id);
    return;
  }
  LoadHouse(std::move(house));
}

void GeneratorsPanel::LoadHouse(std::shared_ptr<const HouseDefinition> h) {
  if (!h) return;
  House = std::move(h);
  if (Roof)
    if (auto* roof = Roof->GetComponentInChildren<Engine::Image>(); roof && House->Roof) roof->SetSprite(House->Roof);
  if (CurrentBackground) Engine::Scene::Destroy(CurrentBackground.Get());
  CurrentBackground.Reset();
  if (Background && House->BackgroundTemplate)
    if (auto backdrop = House->BackgroundTemplate.Get()) {
      Engine::SceneObject* copy = Engine::Scene::Instantiate(*backdrop, Background.Get());
      // Behind the house's own wall picture.
      copy->SetAsFirstSibling();
      CurrentBackground = copy;
    }
  for (auto& gd : Displays)
    if (gd->Walls && House->Walls) gd->Walls->SetSprite(House->Walls);
}

}  // namespace Scripts::UI
