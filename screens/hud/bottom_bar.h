#pragma once
// BottomBar: the tab buttons at the bottom of the main screen (vidlings,
// games, shop, event, game library), the booster button with the boost's
// remaining time, the offerwall button and the shop and event badges. The
// heads-up display initialises it and updates it every frame. Whether the
// shop is reachable is read by other screens from ShopButton's interactable flag.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "toolkit/ui/orr_button.h"
#include "toolkit/world_singleton.h"

namespace Scripts::UI {

class BottomBar : public Orrindale::WorldSingleton<BottomBar> {
  VH_COMPONENT(BottomBar, Orrindale::WorldSingleton<BottomBar>)

 public:
  // The sale the shop badge advertises: the shop's first large tile that
  // asks for a sale widget.
  struct SaleOffer {
    std::string StoreId;
    double SecondsLeft = 0;
  };
  // Game services other work provides; unset entries read as "nothing".
  struct Hooks {
    std::function<void(const std::string& placement)> ShowOfferwall;
    std::function<bool()> FreeCrateCanOpen;
    std::function<bool()> EventActive;
    std::function<std::string()> EventTimerText;
    std::function<std::string()> RunningEventSaveId;
    std::function<std::optional<SaleOffer>()> SaleItem;
    // Scrolls the shop page to the section of a store id, when it has one.
    std::function<void(const std::string& storeId)> ScrollShopTo;
  };
  static Hooks& Calls();

  Engine::Handle<Orrindale::OrrButton> ManagersButton;
  Engine::Handle<Engine::Image> ManagersIcon;
  Engine::Handle<Engine::SceneObject> ManagerButtonMiddle;
  Engine::Handle<Orrindale::OrrButton> GameButton;
  Engine::Handle<Engine::SceneObject> GameLibraryButtonMiddle;
  Engine::Handle<Orrindale::OrrButton> GameLibraryButton;
  Engine::Handle<Engine::Image> GameLibraryIcon;
  Engine::Handle<Orrindale::OrrButton> ShopButton;
  Engine::Handle<Orrindale::OrrButton> ShopNotification;
  Engine::Handle<Engine::TextLabel> ShopNotificationText, ShopTimerText;
  Engine::Handle<Orrindale::OrrButton> EventsButton;
  Engine::Handle<Engine::SceneObject> EventButtonMiddle;
  Engine::Handle<Orrindale::OrrButton> EventsNotification;
  Engine::Handle<Engine::Image> EventIcon;
  Engine::Handle<Engine::TextLabel> EventsTimerText;
  Engine::Handle<Orrindale::OrrButton> BatteryButton;
  Engine::Handle<Engine::Image> BatteryButtonBG;
  Engine::Handle<Engine::TextLabel> BatteryTimerText;
  // May be absent.
  Engine::Handle<Orrindale::OrrButton> OfferwallButton;
  Engine::Color BottomBarActiveColor{1, 1, 1, 1};
  Engine::Color BottomBarInactiveColor{0.62f, 0.66f, 0.72f, 1};
  std::string PanelSwitchSound = "tab_switch";
  VH_FIELDS(BottomBar, BottomBarActiveColor, BottomBarInactiveColor, PanelSwitchSound)

  // vidlings, games, shop, event, game library.
  std::array<Engine::Handle<Orrindale::OrrButton>, 5> BottomButtons;
  std::optional<SaleOffer> SaleItem;  // refreshed every frame
  bool SaleClicked = false;

  void Initialize();
  void UpdateBar();
  // Tints the tabs (the given one active) and plays the switch sound.
  void BottomBarButtonSelected(Orrindale::OrrButton* button);
  // The shop tab, as the shop shortcuts use it.
  void SelectShop();

  // The pages of the shop and event tabs, which come with the shop and the
  // events: the world registering its page is what turns a tab on. Until then
  // a tap on the shop tab or a shop shortcut shows nothing (the tab does not
  // light over the page shown), and the event tab takes no taps and shows its
  // icon grey. The shop tab stays interactable: other screens read that as the
  // shop's offers (missing cards) being open.
  static constexpr std::string_view ShopPage = "StorePanel";
  static constexpr std::string_view EventPage = "EventWindow";
  static constexpr std::string_view EventClaimPage = "EventClaim";

 private:
  // `show` answers whether the page was there to show; only then the tab lights.
  void Tab(Orrindale::OrrButton* button, std::function<bool()> show);
  bool EndedEventUnclaimed() const;
  void ShopBadgeTapped();
  Engine::Color batteryNormalColor_ = Engine::Color::White();
  bool batteryWasInteractable_ = true;
};

}  // namespace Scripts::UI
