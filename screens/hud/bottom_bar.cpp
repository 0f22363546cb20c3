/*
 * Wires the tab, battery, offerwall and shop badge buttons to their pages, then keeps badges,
 * timers and tints in step with the game. Initialize must run before the first UpdateBar, since it
 * records the battery button's normal colour, which UpdateBar later overwrites and restores. Facts
 * from other systems arrive through the shared Hooks, looked up at the time of use, so they may be
 * filled in after Initialize. UpdateBar also stores the current sale, which a later tap on the
 * shop badge acts on.
 */
#include "screens/hud/bottom_bar.h"

#include "backend/save_game.h"
#include "core/battery_system.h"
#include "core/game.h"
#include "core/neighbour_services.h"
#include "screens/games/generators_panel.h"
#include "screens/pages/panel.h"
#include "screens/window_manager.h"
#include "toolkit/orr_time.h"
#include "toolkit/ui/ui_services.h"

namespace Scripts::UI {

namespace {

// Switches the whole object that carries the component, children included; a null component is
// skipped.
void SetShown(Engine::Component* c, bool shown) {
  if (c) c->GetSceneObject()->SetActive(shown);
}

// Calling an empty std::function throws, so an unset hook is read as false here.
bool Call(const std::function<bool()>& f) { return f && f(); }

}  // namespace

BottomBar::Hooks& BottomBar::Calls() {
  // Built on first use and shared by all callers, so hooks can be set before a bar exists.
  static Hooks hooks;
  return hooks;
}

void BottomBar::Tab(Orrindale::OrrButton* button, std::function<bool()> show) {
  if (!button) return;
  // Clearing first keeps a repeated Initialize from stacking listeners; it also drops any that
  // other code added earlier.
  button->OnClick.RemoveAllListeners();
  // The listener keeps handles instead of raw pointers and checks the bar again when tapped, as
  // the bar may be gone by then.
  button->OnClick.AddListener([self = Engine::Handle<BottomBar>(this), handle = Engine::Handle<Orrindale::OrrButton>(button),
                               show = std::move(show)] {
    if (!show()) return;
    if (BottomBar* bar = self.Get()) bar->BottomBarButtonSelected(handle.Get());
  });
}

bool BottomBar::EndedEventUnclaimed() const {
  if (!SaveGame::GlobalData || !SaveGame::GlobalData->PreviousEvent) return false;
  const std::string running = Calls().RunningEventSaveId ? Calls().RunningEventSaveId() : std::string();
  // A stored previous event counts as unclaimed unless it is the one running. With "a" stored,
  // running "a" gives false, while "b" or no running event gives true.
  return running.empty() || *SaveGame::GlobalData->PreviousEvent != running;
}

void BottomBar::Initialize() {
  BottomButtons = {ManagersButton, GameButton, ShopButton, EventsButton, GameLibraryButton};
  Tab(EventsButton.Get(), [self = Engine::Handle<BottomBar>(this)] {
    BottomBar* bar = self.Get();
    return Panel::ShowPanelByName(bar && bar->EndedEventUnclaimed() ? EventClaimPage : EventPage);
  });
  Tab(ManagersButton.Get(), [] {
    Panel::ShowPanel<ManagerPanel>();
    return true;
  });
  Tab(GameButton.Get(), [] {
    Panel::ShowPanel<GeneratorsPanel>();
    return true;
  });
  Tab(ShopButton.Get(), [] { return Panel::ShowPanelByName(ShopPage); });
  Tab(GameLibraryButton.Get(), [] {
    Panel::ShowPanel<GameLibraryPanel>();
    return true;
  });

  if (BatteryButton) {
    BatteryButton->OnClick.RemoveAllListeners();
    BatteryButton->OnClick.AddListener([] {
      WindowManager* manager = WindowManager::Instance();
      const WindowClass* windowClass = WindowManager::GetWindowFromString("BatteryWindow");
      if (!manager || !windowClass) return;
      if (Window* window = manager->GetWindow(*windowClass)) manager->ShowWindow(window, true);
    });
  }
  // Must be read before UpdateBar can paint the inactive colour over it.
  if (BatteryButtonBG) batteryNormalColor_ = BatteryButtonBG->GetColor();
  // Lights the games tab only; no panel is opened here.
  BottomBarButtonSelected(GameButton.Get());

  if (ShopNotification) {
    ShopNotification->OnClick.RemoveAllListeners();
    ShopNotification->OnClick.AddListener([self = Engine::Handle<BottomBar>(this)] {
      if (BottomBar* bar = self.Get()) bar->ShopBadgeTapped();
    });
  }
  if (OfferwallButton) {
    OfferwallButton->OnClick.RemoveAllListeners();
    OfferwallButton->OnClick.AddListener([] {
      if (Calls().ShowOfferwall) Calls().ShowOfferwall("Home_Screen");
    });
  }
}

void BottomBar::BottomBarButtonSelected(Orrindale::OrrButton* button) {
  // Compares by pointer, so a null button leaves every tab in the inactive colour.
  for (const auto& handle : BottomButtons)
    if (Orrindale::OrrButton* tab = handle.Get())
      if (auto* image = tab->GetSceneObject()->GetComponent<Engine::Image>())
        image->SetColor(tab == button ? BottomBarActiveColor : BottomBarInactiveColor);
  if (!PanelSwitchSound.empty()) Orrindale::IButtonSound::Current().PlayOneShot(PanelSwitchSound);
}

void BottomBar::ShopBadgeTapped() {
  // A free crate takes precedence over a sale, matching the order UpdateBar uses for the badge
  // text.
  if (Call(Calls().FreeCrateCanOpen)) {
    SelectShop();
    if (Calls().ScrollShopTo) Calls().ScrollShopTo("CrateStore");
  } else if (SaleItem) {
    SelectShop();
    if (Calls().ScrollShopTo) Calls().ScrollShopTo(SaleItem->StoreId);
    // Stops the sale from raising the badge in later updates; a free crate can still raise it.
    SaleClicked = true;
  }
}

void BottomBar::SelectShop() {
  if (Panel::ShowPanelByName(ShopPage)) BottomBarButtonSelected(ShopButton.Get());
}

void BottomBar::UpdateBar() {
  const double now = Orrindale::OrrTime::GetTime();
  if (BatteryTimerText) {
    const double left = BatterySystem::BoostEndTime() - now;
    SetShown(BatteryTimerText.Get(), left > 0);
    if (left > 0) BatteryTimerText->SetText(Orrindale::OrrTime::MakeLetterDHMS(left, 2));
  }
  if (BatteryButton && BatteryButtonBG) {
    // While disabled the colour is written each update, but the normal colour is restored only on
    // the change back to enabled. A colour set by other code while the button is enabled therefore
    // stays.
    const bool interactable = BatteryButton->Interactable;
    if (!interactable)
      BatteryButtonBG->SetColor(BottomBarInactiveColor);
    else if (!batteryWasInteractable_)
      BatteryButtonBG->SetColor(batteryNormalColor_);
    batteryWasInteractable_ = interactable;
  }
  // Set before the event icon is drawn below, which picks its grey material from this flag.
  if (EventsButton) EventsButton->Interactable = Panel::HasPanelNamed(EventPage) || Panel::HasPanelNamed(EventClaimPage);
  const bool onGames = Panel::IsActive<GeneratorsPanel>();
  SetShown(BatteryButton.Get(), onGames);
  SetShown(OfferwallButton.Get(), onGames);

  const Game* game = Game::Instance();
  const bool ready = game && game->GameReady;
  const WindowManager* manager = WindowManager::Instance();
  const bool windowOpen = manager && manager->AnyWindowOpen();
  const bool tutorialDone = SaveGame::GlobalData && SaveGame::GlobalData->TutorialFinishedAllRequired;
  const bool freeCrate = Call(Calls().FreeCrateCanOpen);
  // Refreshed ahead of the badge logic, and reset when no hook is set so that an old offer does
  // not linger.
  if (Calls().SaleItem)
    SaleItem = Calls().SaleItem();
  else
    SaleItem.reset();
  const bool sale = SaleItem && !SaleClicked;
  SetShown(ShopNotification.Get(), ready && onGames && !windowOpen && tutorialDone && (freeCrate || sale));
  // Unlike the badge, the countdown's own visibility ignores SaleClicked and the page being shown.
  SetShown(ShopTimerText.Get(), ready && SaleItem);
  if (ShopTimerText && ready && SaleItem)
    ShopTimerText->SetText(Orrindale::OrrTime::MakeLetterDHMS(SaleItem->SecondsLeft, 2));
  if (ShopNotificationText) ShopNotificationText->SetText(freeCrate ? "Free Pack!" : (sale ? "Sale!" : ""));

  const bool unclaimed = EndedEventUnclaimed();
  const bool eventActive = Call(Calls().EventActive);
  SetShown(EventsNotification.Get(), unclaimed || eventActive);
  if (EventIcon && EventsButton)
    EventIcon->SetMaterial(EventsButton->Interactable ? nullptr : Orrindale::UiServices::GreyScaleMaterial());
  if (EventsTimerText) {
    // An unclaimed event outranks a running one, so the claim prompt replaces the countdown.
    if (unclaimed)
      EventsTimerText->SetText("CLAIM!");
    else if ((eventActive || Neighbours::Meta().EventsInEvent()) && Calls().EventTimerText)
      EventsTimerText->SetText(Calls().EventTimerText());
  }
}

}  // namespace Scripts::UI
