/*
 * Offers the hiring of a room's editor and carries out the purchase. ShowManager finds the owned
 * editor, keeps a copy of it with the slot and cost, writes the fixed texts and opens the window.
 * While it is open, UpdateIfOpen keeps switching the button between "Upgrade" and the price as
 * rank and balance demand. HireTapped tests the rank again, then either opens the editor's details
 * or takes the money, marks the room automated, reports it, closes and calls OnAutomate.
 */
#include "screens/games/automate_window.h"

#include <fmt/format.h>

#include "backend/analytics/orr_analytics.h"
#include "core/economy.h"
#include "core/game_definitions.h"
#include "core/generators.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "engine/core/log.h"
#include "screens/cards/manager_card.h"
#include "screens/overlays/overlay_art.h"
#include "screens/ui/widget_factory.h"
#include "toolkit/action_extensions.h"
#include "toolkit/orr_format.h"

namespace Scripts::UI {

namespace {

// The search goes on behind the inserted text, so a replacement that contains the token itself is
// not expanded again. The token must not be empty, as an empty one matches everywhere and the loop
// would not end.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

}  // namespace

void AutomateWindow::Initialize() {
  Window::Initialize();
  Engine::Handle<AutomateWindow> self(this);
  if (Close) {
    // Clearing the listeners first means a second Initialize does not make one tap act twice.
    Close->OnClick.RemoveAllListeners();
    Close->OnClick.AddListener([self] {
      if (self) self->Hide();
    });
  }
  if (Button) {
    buttonLook_ = AffordableLook::Of(*Button);
    Button->OnClick.RemoveAllListeners();
    Button->OnClick.AddListener([self] {
      if (self) self->HireTapped();
    });
  }
}

void AutomateWindow::BackgroundClicked() { Hide(); }

bool AutomateWindow::ShowManager(GeneratorSlot& slot, std::function<void()> onAutomate) {
  Inventory* inventory = Inventory::Instance();
  const ItemInstance* owned = nullptr;
  // The slot's id may match either the item's own id or its definition's id; the first match wins.
  if (inventory)
    for (const ItemInstance& item : inventory->PlayerManagerInventory)
      if (item.ItemId == slot.AutomationManagerId() || item.Definition.Id == slot.AutomationManagerId()) {
        owned = &item;
        break;
      }
  // Checked before any member changes, so a failed call leaves the slot, callback and texts of the
  // previous showing as they were.
  if (!owned) {
    Engine::Log::Error("Automation vidling " + slot.AutomationManagerId() + " of " + slot.Id() + " is not owned");
    return false;
  }
  Slot = &slot;
  // The callback arrives by value. When HireTapped passes the window's own OnAutomate back in, it
  // has been copied before this assignment.
  OnAutomate = std::move(onAutomate);
  // A copy, so a later rank-up in the inventory is not seen here until ShowManager runs again.
  manager = *owned;

  std::string spriteTag, currencyName;
  if (auto* definitions = GameDefinitions::Instance())
    if (auto currency = definitions->GetCurrencyDefinition(Economy::ActiveWorldCurrency())) {
      spriteTag = currency->GetSpriteString();
      currencyName = currency->DisplayName;
    }
  std::string description = DescriptionTemplate;
  ReplaceAll(description, "{vidling}", manager->Definition.DisplayName);
  ReplaceAll(description, "{gen}", slot.Config ? slot.Config->DisplayName : slot.Id());
  ReplaceAll(description, "{curIcon}", spriteTag);
  ReplaceAll(description, "{curName}", currencyName);
  if (Description) Description->SetText(description);

  automationCost = slot.AutomationCost();
  // A cost below 1 reads "Free!" with no currency icon. The text is kept because UpdateIfOpen puts
  // it back whenever the button is not saying "Upgrade".
  priceText_ = automationCost < 1 ? std::string("Free!")
                                  : spriteTag + Orrindale::Orr::FormatDouble(automationCost, 4, 2, " ", false);
  if (Manager) Manager->SetManager(*manager, ManagerCardFlags::Default());
  Show(true);
  // Fills the button and requirement line at once, so the window does not open with the texts of
  // the room shown before.
  UpdateIfOpen(0);
  return true;
}

void AutomateWindow::UpdateIfOpen(float /*dt*/) {
  if (!Slot || !manager) return;
  const int32_t required = Slot->AutomationManagerLevel();
  // Rank counts from zero and the required level from one. For level 5, Rank 3 gives 3 < 4 and
  // asks for an upgrade; Rank 4 passes and reads "Level 5".
  if (manager->Rank < required - 1) {
    ButtonText->SetText("Upgrade");
    ClarityText->SetText(fmt::format("<color=#FAE53C>Upgrade {} to \nLevel {} to Hire", manager->Definition.DisplayName,
                                     required));
    // In the upgrade state the button stays open whatever the balance, since the tap only leads to
    // the editor's details.
    Button->SetInteractable(!Hiding);
    buttonLook_.Apply(true);
    return;
  }
  if (ButtonText->GetText() != priceText_) ButtonText->SetText(priceText_);
  ClarityText->SetText(fmt::format("<color=#FAE53C>{} is Level {}!\nYou can hire this editor.",
                                   manager->Definition.DisplayName, manager->Rank + 1));
  Economy* economy = Economy::Instance();
  const bool affordable = economy && economy->Balance(Economy::ActiveWorldCurrency()) >= automationCost;
  // Interactable also depends on Hiding, while the look follows the money alone, so the button
  // does not change its face during the close effect.
  Button->SetInteractable(affordable && !Hiding);
  buttonLook_.Apply(affordable);
}

void AutomateWindow::HireTapped() {
  // A tap during the close effect, or for a room already hired, buys nothing.
  if (!Slot || !manager || Hiding || !IsOpen || Slot->SaveData->Automated) return;
  const int32_t required = Slot->AutomationManagerLevel();
  if (manager->Rank < required - 1) {
    if (Calls().ShowDetails) {
      Engine::Handle<AutomateWindow> self(this);
      Calls().ShowDetails(*manager, [self] {
        // Once the details close, ShowManager takes a fresh copy of the editor, so a level gained
        // there shows up here. The handle covers a window destroyed in the meantime.
        if (self && self->Slot) self->ShowManager(*self->Slot, self->OnAutomate);
      });
    }
    return;
  }
  Economy* economy = Economy::Instance();
  // The withdrawal decides, not the button's last state: if it fails, the room stays as it was and
  // nothing is announced.
  if (!economy || !economy->Withdraw(Economy::ActiveWorldCurrency(), automationCost)) {
    Engine::Log::Error("Tried to purchase automation without enough money");
    return;
  }
  // Set before the event and the callback, so their listeners already find the room automated, and
  // a repeated tap stops at the guard above.
  Slot->SaveData->Automated = true;
  const std::string slotText = std::to_string(Slot->Slot());
  ::Orrindale::OrrAnalytics::SendEvent("generator_automated", {{"generator", slotText}});
  if (Generators* generators = Generators::Instance())
    Orrindale::ActionExtensions::SafeFire(generators->AutomationPurchased, slotText);
  Hide();
  if (OnAutomate) OnAutomate();
}

AutomateWindow* AutomateWindow::Build(Engine::SceneObject* windowLayer) {
  using namespace WidgetFactory;
  namespace Art = OverlayArt;
  namespace Palette = OverlayArt::Palette;
  using Engine::Color;
  Engine::SceneObject* root = Stretched(windowLayer, "AutomateWindow");
  root->AddComponent<Engine::CanvasGroup>();
  Engine::SceneObject* panel = Child(root, "Window", {0.5f, 0.5f}, {0, -60}, {920, 1120});
  AddImage(Stretched(panel, "Panel"), Art::Skin("WindowPanel", Art::RoundedRect()), Color::White(), true);
  Engine::SceneObject* header = Child(panel, "Header", {0.5f, 1}, {0, -16}, {888, 150});
  header->Rect.Pivot = {0.5f, 1};
  AddImage(header, Art::Skin("WindowHeader", Art::RoundedRect()), Palette::Blue);
  AddLabel(Stretched(header, "Title", 10), "Hire an Editor", 68, Color::White(), true);

  // The component goes on the root, and the handles are filled in below. UpdateIfOpen uses Button,
  // ButtonText and ClarityText without testing them, so a window made another way must supply them
  // too.
  auto* window = root->AddComponent<AutomateWindow>();
  window->TweenInType = WindowTweenIns::ScaleIn;
  window->TweenOutType = WindowTweenOuts::ScaleOut;
  window->OpenSound = "window_open";
  window->CloseSound = "window_close";
  Engine::SceneObject* holder = Child(panel, "CardHolder", {0.5f, 1}, {0, -420}, {420, 560});
  holder->Rect.LocalScale = {0.85f, 0.85f, 1};
  window->Manager = ManagerCard::Build(holder, "Manager");
  window->Description =
      AddLabel(Child(panel, "Description", {0.5f, 0}, {0, 390}, {800, 120}), "", 42, Palette::Ink, false);
  // The requirement line is written in light yellow: it sits on a dark ribbon.
  Engine::SceneObject* clarity = Child(panel, "ClarityBackground", {0.5f, 0}, {0, 265}, {840, 124});
  AddImage(clarity, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::DeepBlue);
  window->ClarityText = AddLabel(Stretched(clarity, "ClarityText", 6), "", 40, Color::White(), true);
  Engine::SceneObject* button = Child(panel, "Button", {0.5f, 0}, {0, 115}, {480, 140});
  window->Button = AddButton(button, Art::Skin("GreenButton", Art::ButtonFace()), Palette::Green, "", 52, "ButtonText");
  // The name has to match the one given to AddButton just above, since the label is found by it.
  window->ButtonText = button->FindChild("ButtonText")->GetComponent<Engine::TextLabel>();
  Engine::SceneObject* close = Child(panel, "Close", {1, 1}, {-40, -40}, {110, 110});
  auto* closeButton = close->AddComponent<Orrindale::OrrButton>();
  closeButton->TargetGraphic = AddImage(close, Engine::SpriteLibrary::FindSprite("CloseButton"), Color::White(), true);
  closeButton->Transition = Engine::SelectionTransition::None;
  window->Close = closeButton;
  return window;
}

}  // namespace Scripts::UI
