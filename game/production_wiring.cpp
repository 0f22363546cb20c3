/*
 * Lets the ads service pay out rewards and announce them without knowing the economy, the currency
 * definitions or the toast itself. WireProduction fills the ads hooks, and BuildProductionServices
 * adds the ads and timewarp components and the ad countdown to the scene.
 */
#include "game/production_wiring.h"

#include "backend/ads/orr_ads.h"
#include "core/economy.h"
#include "core/game_definitions.h"
#include "core/timewarps.h"
#include "screens/overlays/ad_countdown.h"
#include "screens/overlays/toast_text.h"

namespace Vidhouse {

void WireProduction() {
  auto& hooks = Orrindale::OrrAds::Calls();
  // Until the sprays exist the credits are deposited at once; the server has
  // already granted them when this runs.
  hooks.QueueCurrencySpray = [](int, int amount, const std::string& currency, const std::string& source) {
    if (auto* economy = Scripts::Economy::Instance()) economy->Deposit(currency, amount, source);
  };
  // A currency without a definition still gets its toast, with a null icon. Without a toast
  // instance the message is dropped.
  hooks.QueueToast = [](const std::string& title, const std::string& text, const std::string& currency) {
    const auto* definitions = Scripts::UI::GameDefinitions::Instance();
    auto definition = definitions ? definitions->GetCurrencyDefinition(currency) : nullptr;
    if (auto* toast = Scripts::ToastText::Instance())
      toast->QueueToastText(title, text, definition ? definition->Icon : nullptr);
  };
  // Falls back to the raw currency id when there is no definition, so the text never has a gap.
  hooks.CurrencyDisplayName = [](const std::string& currency) {
    const auto* definitions = Scripts::UI::GameDefinitions::Instance();
    auto definition = definitions ? definitions->GetCurrencyDefinition(currency) : nullptr;
    return definition ? definition->DisplayName : currency;
  };
}

void BuildProductionServices(Engine::SceneObject* services) {
  Engine::SceneObject::Create("OrrAds", services)->AddComponent<Orrindale::OrrAds>();
  Engine::SceneObject::Create("Timewarps", services)->AddComponent<Scripts::Timewarps>();
  Scripts::UI::BuildAdCountdown(nullptr);
}

}  // namespace Vidhouse
