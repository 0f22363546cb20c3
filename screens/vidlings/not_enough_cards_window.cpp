/*
 * Sells the cards an item lacks for its next rank. SetData checks that a sale is possible, works
 * out the shortfall and fills the labels; Purchase then uses the stored item and amount. The price
 * is withdrawn before the request goes out, and from then on each way out must either add the
 * cards or deposit the same sum. The answer can arrive after the window has closed or been filled
 * for another item, so the callbacks work from captured copies and touch the window only through a
 * checked handle.
 */
#include "screens/vidlings/not_enough_cards_window.h"

#include <algorithm>
#include <fmt/format.h>

#include "backend/call_layer/backend_wrappers.h"
#include "backend/game_settings.h"
#include "backend/wire/purchase_manager_wire.h"
#include "core/definitions/currency_definition.h"
#include "core/economy.h"
#include "core/game_definitions.h"
#include "core/inventory.h"
#include "core/items/card_price.h"
#include "core/managers.h"
#include "core/neighbour_services.h"
#include "engine/core/log.h"
#include "screens/crate_reveal/confirm_purchase.h"
#include "screens/crate_reveal/purchase_blocker.h"
#include "screens/library/game_library_panel.h"
#include "screens/overlays/overlay_art.h"
#include "screens/ui/widget_factory.h"
#include "screens/vidlings/manager_panel.h"
#include "screens/window_manager.h"
#include "toolkit/ui/text_label_extensions.h"

namespace Scripts::UI {

namespace {

void Bind(Engine::Handle<Orrindale::OrrButton>& button, std::function<void()> action) {
  if (!button) return;
  // Old listeners go first, so running Initialize again does not make one tap act twice.
  button->OnClick.RemoveAllListeners();
  button->OnClick.AddListener(std::move(action));
}

// The price label and the withdrawal both take the currency from here, which keeps the shown and
// the charged currency the same setting.
std::string CardCurrency() { return GameSettings::SettingsOrDefaults().BuyManagerCardCurrency; }

}  // namespace

void NotEnoughCardsWindow::Initialize() {
  Window::Initialize();
  Engine::Handle<NotEnoughCardsWindow> self(this);
  auto close = [self] {
    if (self) self->Hide();
  };
  Bind(Close, close);
  Bind(NoButton, close);
  Bind(YesButton, [self] {
    if (self) self->Purchase();
  });
}

// Gives none before SetData has stored an item, and also when the settings have no price for its
// rarity.
std::optional<int64_t> NotEnoughCardsWindow::GetCurrencyPer() const {
  if (!CurrentItem) return std::nullopt;
  return ItemRules::CardPrice(GameSettings::SettingsOrDefaults(), CurrentItem->Definition.Rarity);
}

void NotEnoughCardsWindow::SetData(const ItemInstance& item, std::function<void()> onDone) {
  OnDone = std::move(onDone);
  // The item is copied, and it must be stored before the price lookup below, which reads it.
  CurrentItem = item;
  // Zeroed before the checks: when one of them fails, the amount stays 0 and Purchase refuses to
  // run.
  AmountNeeded = 0;
  const auto [spare, need] = item.GetRankProgress();
  if (!need || *need <= 0) {
    Engine::Log::Error("Tried to open not enough card window with max level vidling.");
    Hide();
    return;
  }
  const int32_t needed = *need;
  // With 12 spare cards and 10 needed there is nothing to sell, and the subtraction below would
  // give a negative amount.
  if (spare >= needed) {
    Engine::Log::Error("Tried to open not enough window with enough vidlings.");
    Hide();
    return;
  }
  const std::optional<int64_t> price = GetCurrencyPer();
  if (!price) {
    // Nothing is given away: a rarity without a price cannot be bought.
    Engine::Log::Error("Tried to open not enough card window for " + item.Definition.Id + ", whose cards are not for sale.");
    Hide();
    return;
  }
  pending_ = false;
  // Purchase switches Yes off, so each opening that passes the checks has to switch it on again.
  if (YesButton) YesButton->SetInteractable(true);
  Orrindale::TextLabelExtensions::Replace(ProgressText.Get(),
                                          {{"{current}", std::to_string(spare)}, {"{next}", std::to_string(needed)}});
  if (ProgressFill) {
    // The earlier check guarantees a divisor above zero. The casts matter, since whole-number
    // division would give 0 for any unfinished stack.
    const float fill = std::clamp(static_cast<float>(spare) / static_cast<float>(needed), 0.f, 1.f);
    ProgressFill->Rect.AnchorMax = {fill, 1};
  }
  // With 3 spare and 10 needed, the bar stands at 0.3 and 7 cards are missing; at 20 per card the
  // Yes button shows 140.
  AmountNeeded = needed - spare;
  if (CardCountText) CardCountText->SetText(std::to_string(AmountNeeded));
  // Levels are shown one above the stored rank: an item at rank 3 reads level 4 now and level 5
  // next.
  Orrindale::TextLabelExtensions::Replace(CurrentLevel.Get(), {{"{curr}", std::to_string(item.Rank + 1)}});
  Orrindale::TextLabelExtensions::Replace(NextLevel.Get(), {{"{next}", std::to_string(item.Rank + 2)}});
  // Stays empty when the currency has no definition; the button then still shows the price.
  std::string sprite;
  if (const auto* definitions = GameDefinitions::Instance())
    if (auto currency = definitions->GetCurrencyDefinition(CardCurrency())) sprite = currency->GetSpriteString();
  if (YesText) YesText->SetText(fmt::format("{} {}", sprite, *price * AmountNeeded));
  if (Icon)
    if (const Managers* managers = Managers::Instance())
      if (const ItemIcons* icons = managers->GetIcons(item.Definition.Id); icons && icons->Icon) Icon->SetSprite(icons->Icon);
}

void NotEnoughCardsWindow::Purchase() {
  // One purchase per opening: a second tap on Yes sends nothing.
  if (pending_ || !CurrentItem || AmountNeeded < 1) return;
  // The price is looked up again here, and a price that has gone since opening ends the purchase
  // before anything is charged.
  const std::optional<int64_t> per = GetCurrencyPer();
  if (!per) return;
  pending_ = true;
  if (YesButton) YesButton->SetInteractable(false);
  // Local copies are taken because a later SetData may replace the item and the amount before the
  // server answers.
  const std::string currency = CardCurrency();
  const int32_t count = AmountNeeded;
  const std::string id = CurrentItem->Definition.Id;
  const Rarity rarity = CurrentItem->Definition.Rarity;
  // The stack as it stands names this purchase for the server.
  Inventory* held = Inventory::Instance();
  const ItemInstance* stack = held ? held->GetItem(id) : nullptr;
  // Without a stack in the inventory, the count falls back to the copy taken when the window was
  // filled.
  const int32_t cardsBefore = stack ? stack->ItemCount : CurrentItem->ItemCount;
  // The product is formed in 64-bit whole numbers and only then converted for the economy.
  const double total = static_cast<double>(*per * count);
  // The window closes whatever the outcome, and before the can't-afford dialog is shown.
  Hide();

  Economy* economy = Economy::Instance();
  WindowManager* windows = WindowManager::Instance();
  // Charging comes before sending, so a player who cannot pay causes no request. A failed
  // withdrawal leaves nothing to give back.
  if (!economy || !economy->Withdraw(currency, total)) {
    pending_ = false;
    if (auto* dialog = windows ? windows->ShowWindow<::ConfirmPurchase>() : nullptr) dialog->ShowCantAfford(currency);
    return;
  }
  auto* wrappers = Backend::BackendWrappers::Instance();
  if (!wrappers) {
    // The price has already been taken at this point, so leaving without a request has to return
    // it.
    economy->Deposit(currency, total);
    pending_ = false;
    Engine::Log::Error("No call layer: the cards of " + id + " were not bought");
    return;
  }
  // Both answers share the one hold on the busy window: either one closes it.
  auto hold = std::make_shared<PurchaseBlocker::Hold>(PurchaseBlocker::Begin());
  Backend::ServerScriptRequest<PurchaseManagerRequest> request;
  request.FunctionName = PurchaseManagerFunction;
  request.FunctionParameter.ManagerId = id;
  request.FunctionParameter.Count = count;
  request.FunctionParameter.Rarity = rarity;
  request.FunctionParameter.CardsBefore = cardsBefore;
  Engine::Handle<NotEnoughCardsWindow> self(this);
  wrappers->ExecuteAzureFunction<PurchaseManagerResponse>(
      std::move(request),
      [self, hold, id, count](const PurchaseManagerResponse&) {
        // Both callbacks own the hold together, so it is ended explicitly; waiting for the
        // captured pointers to go would keep it until both callbacks are destroyed.
        hold->reset();
        if (self) self->pending_ = false;
        Inventory* inventory = Inventory::Instance();
        // Runs even if the window is gone, since the cards are paid for. It comes before the page
        // refreshes so that they read the new count.
        if (inventory) inventory->AddLocalItems(std::vector<std::pair<std::string, int32_t>>{{id, count}}, true);
        const Managers* managers = Managers::Instance();
        const Configs::ItemDefinition* definition = managers ? managers->GetItemDefinition(id) : nullptr;
        if (definition && definition->Type == ItemType::Business) {
          if (auto* library = Panel::FindPanel<GameLibraryPanel>()) library->Refresh();
        } else if (definition && definition->Type == ItemType::Manager) {
          // Looked up after the cards were added; without a stack the card on the page is left as
          // it was.
          const ItemInstance* owned = inventory ? inventory->GetItem(id) : nullptr;
          if (auto* vidlings = Panel::FindPanel<ManagerPanel>(); vidlings && owned) vidlings->RefreshManager(*owned);
        }
        if (self && self->OnDone) {
          // The callback runs from a copy because it may call SetData, which would replace OnDone
          // while it is still executing.
          auto done = self->OnDone;
          done();
        }
      },
      /*forceCall=*/false,
      [self, hold, currency, total](const Backend::CloudScriptResponse& refusal) {
        // The server took nothing: neither does the device.
        hold->reset();
        if (self) self->pending_ = false;
        // Returns exactly the captured sum in the captured currency, even if the settings have
        // changed since or the window no longer exists.
        if (Economy* wallet = Economy::Instance()) wallet->Deposit(currency, total);
        Neighbours::Screens().ShowServerIssuePopUp(refusal.ShouldClientReload, "purchase-manager-refused",
                                                   "PurchaseManager - " + refusal.ErrorString);
      });
}

NotEnoughCardsWindow* NotEnoughCardsWindow::Build(Engine::SceneObject* windowLayer) {
  using namespace WidgetFactory;
  namespace Art = OverlayArt;
  namespace Palette = OverlayArt::Palette;
  using Engine::Color;
  using Engine::SceneObject;
  SceneObject* root = Stretched(windowLayer, "NotEnoughCardsWindow");
  // Window::Initialize looks for this group on the window's own object, so it belongs on the root
  // and not on the panel.
  root->AddComponent<Engine::CanvasGroup>();
  SceneObject* panel = Child(root, "Window", {0.5f, 0.5f}, {0, -40}, {920, 1080});
  AddImage(Stretched(panel, "Panel"), Art::Skin("WindowPanel", Art::RoundedRect()), Color::White(), true);
  SceneObject* header = Child(panel, "Header", {0.5f, 1}, {0, -16}, {888, 150});
  header->Rect.Pivot = {0.5f, 1};
  AddImage(header, Art::Skin("WindowHeader", Art::RoundedRect()), Palette::Purple);
  AddLabel(Stretched(header, "Title", 10), "Not Enough Cards", 66, Color::White(), true);

  auto* window = root->AddComponent<NotEnoughCardsWindow>();
  window->TweenInType = WindowTweenIns::ScaleIn;
  window->TweenOutType = WindowTweenOuts::ScaleOut;
  window->OpenSound = "window_open";
  window->CloseSound = "window_close";

  Engine::Image* icon = AddImage(Child(panel, "Icon", {0.5f, 1}, {0, -330}, {260, 260}), nullptr, Color::White());
  icon->PreserveAspect = true;
  window->Icon = icon;

  SceneObject* bar = Child(panel, "ProgressBar", {0.5f, 1}, {0, -520}, {640, 70});
  AddImage(bar, Engine::SpriteLibrary::FindSprite("ProgressBarFrame"), Palette::Shade);
  SceneObject* area = Stretched(bar, "Area", 8);
  SceneObject* fill = SceneObject::Create("ProgressFill", area);
  fill->Rect.Stretch();
  // Set after Stretch, which would otherwise leave the bar full. SetData moves this right edge to
  // show progress.
  fill->Rect.AnchorMax = {0, 1};
  AddImage(fill, Engine::SpriteLibrary::FindSprite("ProgressBarFill"), Palette::Green);
  window->ProgressFill = fill;
  // The names in braces must match the keys SetData replaces. NextLevel uses {next} as well, but
  // for a level and not a card count.
  window->ProgressText = AddLabel(Stretched(bar, "ProgressText"), "{current}/{next}", 40, Color::White(), true);

  SceneObject* need = Child(panel, "Need", {0.5f, 1}, {0, -640}, {800, 90});
  AddLabel(Child(need, "Label", {0, 0.5f}, {260, 0}, {520, 90}), "Missing cards:", 46, Palette::Ink, true,
           Engine::TextAlignment::Right);
  window->CardCountText = AddLabel(Child(need, "CardCountText", {1, 0.5f}, {-130, 0}, {220, 90}), "0", 64,
                                   Palette::Purple, true, Engine::TextAlignment::Left);

  SceneObject* levels = Child(panel, "Levels", {0.5f, 1}, {0, -750}, {800, 80});
  window->CurrentLevel = AddLabel(Child(levels, "CurrentLevel", {0.5f, 0.5f}, {-220, 0}, {320, 80}), "Level {curr}", 46,
                                  Palette::DeepBlue, true);
  AddLabel(Child(levels, "Arrow", {0.5f, 0.5f}, {0, 0}, {120, 80}), ">>", 46, Palette::Grey, true);
  window->NextLevel = AddLabel(Child(levels, "NextLevel", {0.5f, 0.5f}, {220, 0}, {320, 80}), "Level {next}", 46,
                               Palette::Green, true);

  SceneObject* yes = Child(panel, "YesButton", {0.5f, 0}, {190, 120}, {380, 140});
  window->YesButton = AddButton(yes, Art::Skin("GreenButton", Art::ButtonFace()), Palette::Green, "", 52, "YesText");
  // The name must equal the one passed to AddButton above, because the found child is used without
  // a null check.
  window->YesText = yes->FindChild("YesText")->GetComponent<Engine::TextLabel>();
  SceneObject* no = Child(panel, "NoButton", {0.5f, 0}, {-190, 120}, {300, 140});
  window->NoButton = AddButton(no, Art::Skin("RedButton", Art::ButtonFace()), Palette::Red, "No", 52, "Text");

  SceneObject* close = Child(panel, "Close", {1, 1}, {-40, -40}, {110, 110});
  auto* closeButton = close->AddComponent<Orrindale::OrrButton>();
  closeButton->TargetGraphic = AddImage(close, Engine::SpriteLibrary::FindSprite("CloseButton"), Color::White(), true);
  closeButton->Transition = Engine::SelectionTransition::None;
  window->Close = closeButton;
  return window;
}

}  // namespace Scripts::UI
