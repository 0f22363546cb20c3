#pragma once
// GameDefinitions: the currency definitions and shared sprite lists of the
// "common" content package, loaded once at start-up ("Initializing UI...")
// and looked up by code or name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/definitions/crate_definition.h"
#include "core/definitions/currency_definition.h"
#include "core/definitions/sprites.h"
#include "engine/content/content_package.h"
#include "toolkit/singleton.h"

namespace Scripts::UI {

class GameDefinitions : public Orrindale::Singleton<GameDefinitions> {
 public:
  static constexpr std::string_view StaticTypeName = "GameDefinitions";
  std::string_view TypeName() const override { return StaticTypeName; }

  using CurrencyPtr = std::shared_ptr<AssetDefinitions::CurrencyDefinition>;

  std::map<std::string, CurrencyPtr> Currencies;
  std::shared_ptr<AssetDefinitions::Sprites> Sprites;
  Engine::Content::ContentPackagePtr CommonAssetBundle;

  // Reads "common" from the loaded content packages.
  void Initialize();

  // "ES" inside an event world stands for the running event's secondary currency.
  CurrencyPtr GetCurrencyDefinition(const std::string& code) const;
  std::pair<Engine::SpritePtr, bool> GetIAPIcon(std::string_view name) const;
  std::pair<Engine::SpritePtr, bool> GetShopBackground(std::string_view name) const;
  std::pair<Engine::SpritePtr, bool> GetPrestigeIcon(std::string_view name) const;
};

}  // namespace Scripts::UI
