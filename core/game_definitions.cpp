/*
 * Fills the currency map and the sprite lists from the common content package, then answers
 * lookups by code or name. Initialize has to run after that package is loaded, because it takes it
 * from the table of loaded bundles. Until then, or when the package or its Sprites asset is
 * missing, the sprite lookups answer with a null sprite and false.
 */
#include "core/game_definitions.h"

#include <vector>

#include "backend/ui/orr_asset_bundles.h"
#include "core/neighbour_services.h"
#include "toolkit/collection_extensions.h"

namespace Scripts::UI {
namespace {

// Null entries are skipped, and among duplicate names the first in list order wins.
std::pair<Engine::SpritePtr, bool> FirstNamed(const std::vector<Engine::SpritePtr>& sprites, std::string_view name) {
  for (const auto& sprite : sprites)
    if (sprite && sprite->Name == name) return {sprite, true};
  return {nullptr, false};
}

}  // namespace

void GameDefinitions::Initialize() {
  CommonAssetBundle = Orrindale::CollectionExtensions::Get(Orrindale::OrrAssetBundles::Bundles,
                                                           std::string(Orrindale::OrrAssetBundles::COMMON_BUNDLE));
  // Both are emptied before the package check, so a repeated call without the package keeps
  // nothing from an earlier load.
  Currencies.clear();
  Sprites.reset();
  if (!CommonAssetBundle) return;
  auto all = CommonAssetBundle->LoadAllAssets<AssetDefinitions::CurrencyDefinition>();
  Currencies = Orrindale::CollectionExtensions::ToDictionary<std::map<std::string, CurrencyPtr>>(
      all, [](const auto& named) { return std::make_pair(named.first, named.second); });
  Sprites = CommonAssetBundle->LoadFirstAsset<AssetDefinitions::Sprites>();
  if (!Sprites) Engine::Log::Error("The common content package holds no Sprites asset");
}

GameDefinitions::CurrencyPtr GameDefinitions::GetCurrencyDefinition(const std::string& code) const {
  std::string key = code;
  if (key == "ES" && Neighbours::Meta().EventsInEvent()) {
    std::string eventCurrency = Neighbours::Meta().EventsActiveSecondaryCurrency();
    // When the event names no secondary currency, the key stays "ES" and the lookup goes on with
    // that.
    if (!eventCurrency.empty()) key = std::move(eventCurrency);
  }
  return Orrindale::CollectionExtensions::Get(Currencies, key);
}

std::pair<Engine::SpritePtr, bool> GameDefinitions::GetIAPIcon(std::string_view name) const {
  return Sprites ? FirstNamed(Sprites->IAPIcons, name) : std::pair<Engine::SpritePtr, bool>{nullptr, false};
}

std::pair<Engine::SpritePtr, bool> GameDefinitions::GetShopBackground(std::string_view name) const {
  return Sprites ? FirstNamed(Sprites->ShopBackgrounds, name) : std::pair<Engine::SpritePtr, bool>{nullptr, false};
}

std::pair<Engine::SpritePtr, bool> GameDefinitions::GetPrestigeIcon(std::string_view name) const {
  return Sprites ? FirstNamed(Sprites->PrestigeIcons, name) : std::pair<Engine::SpritePtr, bool>{nullptr, false};
}

}  // namespace Scripts::UI
