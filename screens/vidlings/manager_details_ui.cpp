/*
 * Fills the card details window and runs the rank-up from tap to celebration. SetData copies an
 * item into CurrentManager and redraws everything from that copy, while the rank-up itself changes
 * the owned card found by OwnedInstance, so the copy has to be refreshed afterwards. A tap sets
 * rankUpPending_, ranks the owned card up and starts a cut-scene, whose end callback calls SetData
 * again and so clears the flag. Callbacks hold a handle to the window rather than a pointer,
 * because the window may be gone when they run.
 */
#include "screens/vidlings/manager_details_ui.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "backend/game_settings.h"
#include "core/economy.h"
#include "core/game_definitions.h"
#include "core/inventory.h"
#include "core/managers.h"
#include "engine/core/log.h"
#include "engine/fields/enum_names.h"
#include "screens/cards/manager_card.h"
#include "screens/crate_reveal/confirm_purchase.h"
#include "screens/cut_scenes/upgrade_game.h"
#include "screens/cut_scenes/vidling_upgrade_window.h"
#include "screens/hud/bottom_bar.h"
#include "screens/hud/main_ui.h"
#include "screens/overlays/overlay_art.h"
#include "screens/pages/panel.h"
#include "screens/ui/widget_factory.h"
#include "screens/vidlings/not_enough_cards_window.h"
#include "screens/vidlings/rank_up_rooms.h"
#include "screens/window_manager.h"
#include "services/sdks/url_opener.h"
#include "toolkit/multiplier_text.h"
#include "toolkit/orr_format.h"
#include "screens/ui/widget_values.h"

namespace Scripts::UI {

namespace {

using Engine::Log;



// The search resumes after the inserted text, so a replacement that contains the token is not
// expanded again. The token must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// Without definitions or a matching currency this gives an empty string, so the text around it
// simply shows no icon.
std::string CurrencySprite(const std::string& code) {
  if (auto* definitions = GameDefinitions::Instance())
    if (auto currency = definitions->GetCurrencyDefinition(code)) return currency->GetSpriteString();
  return {};
}


template <class W>
void ShowWidget(const Engine::Handle<W>& widget, bool on) {
  Engine::SceneObject* object = nullptr;
  // A handle to a scene object is already the thing to switch; other widgets are switched through
  // the object they sit on.
  if constexpr (std::is_same_v<W, Engine::SceneObject>) object = widget.Get();
  else if (widget) object = widget->GetSceneObject();
  if (object && object->ActiveSelf() != on) object->SetActive(on);
}

bool AmongDefinitions(const std::vector<Configs::ItemDefinition>& list, const std::string& id) {
  return std::any_of(list.begin(), list.end(), [&](const Configs::ItemDefinition& d) { return d.Id == id; });
}

Engine::Color WithAlpha(Engine::Color c, float a) { return {c.r, c.g, c.b, a}; }

std::string CaseFolded(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
  // char can hold.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

// ---- set-up ----

void ManagerDetailsUI::Initialize() {
  Window::Initialize();
  Engine::Handle<ManagerDetailsUI> self(this);
  auto bind = [&](const Engine::Handle<Orrindale::OrrButton>& button, void (ManagerDetailsUI::*tap)()) {
    if (!button) return;
    // Clearing first keeps one listener per button if Initialize runs again, since two would
    // handle each tap twice. It also drops listeners added elsewhere before this point.
    button->OnClick.RemoveAllListeners();
    button->OnClick.AddListener([self, tap] {
      if (ManagerDetailsUI* window = self.Get()) (window->*tap)();
    });
  };
  bind(RankUpButton, &ManagerDetailsUI::RankUpTapped);
  bind(LinkbackButton, &ManagerDetailsUI::LinkbackTapped);
  bind(Close, &ManagerDetailsUI::BackgroundClicked);
}

void ManagerDetailsUI::BackgroundClicked() { Hide(); }

ManagerDetailsUI* ManagerDetailsUI::Open(const ItemInstance& item) {
  WindowManager* manager = WindowManager::Instance();
  // The window is shown first and filled second. A missing manager or window gives nullptr and
  // nothing is filled.
  ManagerDetailsUI* window = manager ? manager->ShowWindow<ManagerDetailsUI>() : nullptr;
  if (window) window->SetData(item);
  return window;
}

// ---- filling ----

void ManagerDetailsUI::SetData(const ItemInstance& item) {
  // An item with neither id counts as no item. The window then keeps its previous content, and a
  // pending rank-up stays pending.
  if (item.ItemId.empty() && item.Definition.Id.empty()) {
    Log::Error("Tried to set null manager");
    return;
  }
  CurrentManager = item;
  // Filling the window ends a pending rank-up, so each path that leaves the window usable after a
  // tap has to come through here to wake the button.
  rankUpPending_ = false;
  const Configs::ItemDefinition& definition = item.Definition;
  ShowWidget(LinkbackButton, IsWebAddress(definition.LinkBackURL));
  if (Manager) Manager->SetManager(item, ManagerCardFlags::NoProgress());

  SetText(DisplayName, definition.DisplayName);
  SetText(VidlingName, definition.DisplayName);
  if (const Managers* managers = Managers::Instance()) {
    SetText(AutomationText, managers->GetAffectName(definition));
    if (TargetIcon) TargetIcon->SetSprite(managers->GetAffectIcon(definition));
  }
  SetText(Rarity, Engine::EnumName(definition.Rarity));
  ShowWidget(Rarity, definition.Type == ItemType::Manager);
  // Ranks count from 0 and are shown from 1, so rank 0 reads as level 1.
  SetText(RankText, std::to_string(item.Rank + 1));

  // No costs means there is no further rank: the button and next-rank block are hidden, the bar is
  // full, and the method returns before anything below reads the costs.
  const auto costs = item.GetRankCosts();
  if (!costs) {
    ShowWidget(RankUpButton, false);
    SetText(MaxLevel, "MAX LEVEL!\nView Bonus: x" + Orrindale::Orr::FormatMultiplier(item.GetSoftMultiplier()));
    SetText(ProgressBarText, "Max Level!");
    ShowWidget(MaxLevel, true);
    ShowWidget(NotMaxLevel, false);
    if (ProgressBarFill) ProgressBarFill->Rect.AnchorMax.x = 1;
    ApplyRankUpButtonState();
    return;
  }

  const std::string softSprite = CurrencySprite(Economy::ActiveWorldCurrency());
  auto multiplierText = [](const std::string& change, const std::string& same, const std::string& sprite, double now,
                           double next) {
    // The shorter text is used when the next rank leaves the multiplier unchanged, so no arrow to
    // an equal number appears. The tokens cannot be mistaken for each other, because each is
    // matched with its braces.
    std::string text = now != next ? change : same;
    ReplaceAll(text, "{currencySprite}", sprite);
    ReplaceAll(text, "{nextAmount}", Orrindale::Orr::FormatMultiplier(next));
    ReplaceAll(text, "{amount}", Orrindale::Orr::FormatMultiplier(now));
    return text;
  };
  SetText(ViewMultiplier, multiplierText(ChangeViewText, NoChangeViewText, softSprite, item.GetSoftMultiplier(),
                                         item.GetSoftMultiplier(item.Rank + 1)));
  SetText(TimeMultiplier, multiplierText(ChangeTimeText, NoChangeTimeText, {}, item.GetTimeMultiplier(),
                                         item.GetTimeMultiplier(item.Rank + 1)));

  const auto [cards, price] = *costs;
  const int32_t spare = item.Count();
  // The button shows the price even when cards are short, as long as they can be bought; only
  // cards that must be found replace the price with a refusal.
  SetText(RankUpButtonText, CardsMustBeFound(item) ? std::string("Not Enough Cards")
                                                   : fmt::format("Upgrade\n{0}{1}",
                                                                 CurrencySprite(Economy::ActiveWorldSecondaryCurrency()),
                                                                 Orrindale::Orr::FormatAmount(price)));
  ShowWidget(RankUpButton, true);
  ShowWidget(MaxLevel, false);
  ShowWidget(NotMaxLevel, true);
  // A rank that needs no cards has all it needs: a full bar, never 0 / 0.
  const float fill = cards <= 0 ? 1.f : std::clamp(static_cast<float>(spare) / static_cast<float>(cards), 0.f, 1.f);
  // Moving the right anchor sets the fill's share of the bar: 3 of 4 cards gives 0.75. With 6 of 4
  // the fill stops at 1 while the text still reads 6 / 4.
  if (ProgressBarFill) ProgressBarFill->Rect.AnchorMax.x = fill;
  SetText(ProgressBarText, fmt::format("{0} / {1}", spare, cards));
  ApplyRankUpButtonState();
}

// ---- the rank-up button ----

bool ManagerDetailsUI::CardsMustBeFound(const ItemInstance& item) {
  const auto costs = item.GetRankCosts();
  // An item at its last rank, or one with enough cards, lacks nothing. With a cost of 5, an Epic
  // card holding 3 gives true and one holding 5 gives false.
  if (!costs || item.Count() >= costs->first) return false;
  switch (item.Definition.Rarity) {
    case Scripts::Rarity::Epic: return true;
    // Legendary cards are sold only when the settings give them a price.
    case Scripts::Rarity::Legendary: return GameSettings::SettingsOrDefaults().BuyManagerLegendaryCardCost <= 0;
    // Cards of the other rarities can be offered for sale, so a shortage does not block the button
    // by itself.
    default: return false;
  }
}

bool ManagerDetailsUI::ShopAvailable() {
  BottomBar* bar = nullptr;
  // The bar held by the HUD is preferred, with the global instance as fallback. No bar or no shop
  // button counts as a closed shop.
  if (MainUI* hud = MainUI::Instance()) bar = hud->BottomUI.Get();
  if (!bar) bar = BottomBar::Instance();
  return bar && bar->ShopButton && bar->ShopButton->IsInteractable();
}

bool ManagerDetailsUI::CanRankUp() const {
  // The pending flag and the closing state both block the button, so it stays dead from the tap
  // until SetData runs again.
  if (!CurrentManager || rankUpPending_ || Hiding) return false;
  const ItemInstance& item = *CurrentManager;
  if (!item.GetRankCosts()) return false;
  // An item that cannot be paid for still leaves the button on while the shop is open, because the
  // tap then leads to the missing cards or to the shop. With the shop closed that tap would lead
  // nowhere.
  return (item.Purchasable() || ShopAvailable()) && !CardsMustBeFound(item);
}

void ManagerDetailsUI::ApplyRankUpButtonState() {
  if (!RankUpButton) return;
  const bool on = CanRankUp();
  RankUpButton->SetInteractable(on);
  // A button that cannot be pressed looks it.
  const Engine::SpritePtr& face = on ? RankUpFace : RankUpFaceDisabled;
  auto* image = RankUpButton->GetSceneObject()->GetComponent<Engine::Image>();
  // An unset face leaves both sprite and colour alone. Stopping when the face is already shown
  // also spares the image a rewrite on each update.
  if (!image || !face || image->SourceSprite == face) return;
  image->SetSprite(face);
  image->SetColor(on ? OverlayArt::Palette::Green : OverlayArt::Palette::Grey);
}

void ManagerDetailsUI::UpdateIfOpen(float) {
  // The button is checked again on each update because the shop tab can open or close without
  // telling this window.
  if (CurrentManager) ApplyRankUpButtonState();
}

ItemInstance* ManagerDetailsUI::OwnedInstance() const {
  Inventory* inventory = Inventory::Instance();
  if (!inventory || !CurrentManager) return nullptr;
  // The result points into one of the inventory's vectors, so it holds only until that vector
  // changes; look the card up again after any call that may add or remove items. Other item types,
  // and cards not in the list, give nullptr.
  std::vector<ItemInstance>* list = nullptr;
  switch (CurrentManager->Definition.Type) {
    case ItemType::Manager: list = &inventory->PlayerManagerInventory; break;
    case ItemType::Business: list = &inventory->PlayerBusinessInventory; break;
    case ItemType::Gear: list = &inventory->PlayerGearInventory; break;
  }
  if (!list) return nullptr;
  for (ItemInstance& owned : *list)
    if (owned.ItemId == CurrentManager->ItemId) return &owned;
  return nullptr;
}

void ManagerDetailsUI::RankUpTapped() {
  if (!CurrentManager) {
    Log::Error("Trying to rank up manager but current item is null.");
    return;
  }
  // The button goes dead at the first tap; a second one in the same frames does nothing.
  if (rankUpPending_ || Hiding) return;
  // The rank-up changes the owned card, never the copy this window shows.
  ItemInstance* owned = OwnedInstance();
  // This is a copy on purpose: the old multipliers and the cost checks must describe the card
  // before RankUpItem changes the owned one. The shown copy stands in when the card is not owned.
  const ItemInstance item = owned ? *owned : *CurrentManager;
  const double oldTime = item.GetTimeMultiplier();
  const double oldView = item.GetSoftMultiplier();

  // Two shortages end up here. Too few cards opens the window that offers them; enough cards means
  // the currency is short, which closes this window and points to the shop.
  if (!item.Purchasable()) {
    const auto costs = item.GetRankCosts();
    if (!costs) {
      Log::Error("Clicked rank up button but no more ranks left");
      return;
    }
    if (item.Count() < costs->first) {
      // CanRankUp normally keeps the button off in these cases, but the state may have changed
      // since it was last applied.
      if (CardsMustBeFound(item) || !ShopAvailable()) return;
      WindowManager* manager = WindowManager::Instance();
      auto* missing = manager ? manager->ShowWindow<NotEnoughCardsWindow>() : nullptr;
      if (!missing) return;
      Engine::Handle<ManagerDetailsUI> self(this);
      // This runs once the cards window reports back, perhaps long after the tap, so it looks up
      // both the window and the owned card afresh.
      missing->SetData(item, [self] {
        ManagerDetailsUI* window = self.Get();
        if (!window || !window->CurrentManager) return;
        // The bought cards are on the owned card; the shown copy is refreshed from it.
        ItemInstance* fresh = window->OwnedInstance();
        window->SetData(fresh ? *fresh : *window->CurrentManager);
        // The list behind the window is redrawn only from a real owned card, not from the fallback
        // copy.
        if (auto* vidlings = Panel::FindPanel<ManagerPanel>(); vidlings && fresh) vidlings->RefreshManager(*fresh);
      });
      return;
    }
    // Enough cards, too little of the secondary currency.
    Hide();
    if (ShopAvailable())
      if (WindowManager* manager = WindowManager::Instance())
        if (auto* dialog = manager->ShowWindow<::ConfirmPurchase>())
          dialog->ShowCantAfford(Economy::ActiveWorldSecondaryCurrency());
    return;
  }

  // RankUpItem needs the inventory's own instance to change. Ranking up the copy would be lost, so
  // the tap stops here.
  if (!owned) {
    Log::Error("Cannot rank up " + item.ItemId + ": it is not owned");
    SetData(item);
    return;
  }
  // The flag is set and the button switched off before anything is spent, so a tap arriving during
  // the rank-up or the cut-scene is refused.
  rankUpPending_ = true;
  ApplyRankUpButtonState();
  Managers* managers = Managers::Instance();
  if (!managers || !managers->RankUpItem(*owned)) {
    // Nothing was spent: show the card as it is and celebrate nothing.
    SetData(*owned);
    return;
  }
  // The rank-up's listeners may have added cards and moved the owned list: look the card up again.
  owned = OwnedInstance();
  // Assigned directly rather than through SetData, which would clear the pending flag and wake the
  // button before the cut-scene has ended.
  if (owned) CurrentManager = *owned;
  if (auto* vidlings = Panel::FindPanel<ManagerPanel>(); vidlings && owned) vidlings->RefreshManager(*owned);

  // A copy: the cut-scene's end refills CurrentManager while the cut-scene may still hold its card.
  const ItemInstance ranked = *CurrentManager;
  const std::string& id = ranked.Definition.Id;
  Engine::Handle<ManagerDetailsUI> self(this);
  // Membership in the definition lists picks the cut-scene. An item in neither list gets none and
  // goes straight to the games page.
  if (AmongDefinitions(managers->AllManagers, id)) {
    // The multipliers from before the rank-up travel with the callback, because by then the owned
    // card only knows the new ones. If the cut-scene window cannot be shown, the callback is run
    // directly so the refill still happens.
    auto done = [self, oldTime, oldView] {
      if (ManagerDetailsUI* window = self.Get()) window->AfterVidlingCutScene(oldTime, oldView);
    };
    WindowManager* manager = WindowManager::Instance();
    if (auto* cutScene = manager ? manager->ShowWindow<VidlingUpgradeWindow>() : nullptr)
      cutScene->StartAnimation(ranked, done);
    else
      done();
  } else if (AmongDefinitions(managers->AllBusinesses, id)) {
    // False means the quiet path has already refilled the window, which should stay open, so the
    // page switch below is skipped.
    if (!StartGameCutScene(ranked, oldTime, oldView)) return;
  }
  // Runs once the cut-scene has been started, without waiting for its end, so the games page is
  // already in place for the celebration.
  ShowGamesPage();
}

bool ManagerDetailsUI::StartGameCutScene(const ItemInstance& item, double oldTime, double oldView) {
  auto* games = Panel::FindPanel<GeneratorsPanel>();
  const std::string& affect = item.Definition.AffectId;
  GeneratorDisplay* room = games ? games->FindDisplay(affect) : nullptr;
  if (!room) {
    // A game whose room this world does not show ranks up quietly: the window stays.
    if (auto* library = Panel::FindPanel<GameLibraryPanel>()) library->Refresh();
    if (games) games->RefreshGeneratorComputer(affect);
    // The refill stands in for the cut-scene's end callback here: it shows the new rank and clears
    // the pending flag.
    SetData(item);
    return false;
  }
  int rank = 0;
  bool ownsGame = false;
  if (Inventory* inventory = Inventory::Instance())
    for (const ItemInstance& game : inventory->PlayerBusinessInventory)
      if (game.Definition.AffectId == affect) {
        rank = game.Rank;
        ownsGame = true;
        break;
      }
  const auto& sprites = games->ComputerSprites;
  // An index past the end gives a null sprite, which also covers an empty list.
  auto sprite = [&sprites](size_t index) { return index < sprites.size() ? sprites[index] : nullptr; };
  // The owned game already has its new rank here, so the old picture belongs to one rank less: at
  // rank 3 the indices are worked out from 2 and 3. Without an owned game both use index 0.
  const size_t oldIndex = ownsGame ? RankUpRooms::ComputerSpriteIndex(rank - 1, sprites.size()) : 0;
  const size_t newIndex = ownsGame ? RankUpRooms::ComputerSpriteIndex(rank, sprites.size()) : 0;
  const Engine::SpritePtr roomSprite = room->RoomImage ? room->RoomImage->SourceSprite : nullptr;

  Engine::Handle<ManagerDetailsUI> self(this);
  auto done = [self, oldTime, oldView] {
    if (ManagerDetailsUI* window = self.Get()) window->AfterGameCutScene(oldTime, oldView);
  };
  WindowManager* manager = WindowManager::Instance();
  // The level passed on counts from 1, matching the number SetData shows.
  if (auto* cutScene = manager ? manager->ShowWindow<UpgradeGame>() : nullptr)
    cutScene->StartAnimation(item, roomSprite, sprite(oldIndex), sprite(newIndex), item.Rank + 1, done);
  else
    done();
  return true;
}

void ManagerDetailsUI::AfterVidlingCutScene(double oldTime, double oldView) {
  if (!CurrentManager) return;
  ItemInstance* owned = OwnedInstance();
  // SetData comes before Play, so Play receives a CurrentManager with the new rank next to the old
  // multipliers. If the card is no longer owned, the last shown copy is used.
  SetData(owned ? *owned : *CurrentManager);
  RankUpRooms::Play(*CurrentManager, oldTime, oldView, /*isGame=*/false);
}

void ManagerDetailsUI::AfterGameCutScene(double oldTime, double oldView) {
  if (!CurrentManager) return;
  // The library and the room's computer are refreshed only now, after the cut-scene, so they do
  // not give away the new look early.
  if (auto* library = Panel::FindPanel<GameLibraryPanel>()) library->Refresh();
  if (auto* games = Panel::FindPanel<GeneratorsPanel>()) games->RefreshGeneratorComputer(CurrentManager->Definition.AffectId);
  ItemInstance* owned = OwnedInstance();
  SetData(owned ? *owned : *CurrentManager);
  RankUpRooms::Play(*CurrentManager, oldTime, oldView, /*isGame=*/true);
}

void ManagerDetailsUI::ShowGamesPage() {
  Panel::ShowPanel<GeneratorsPanel>();
  BottomBar* bar = nullptr;
  if (MainUI* hud = MainUI::Instance()) bar = hud->BottomUI.Get();
  if (!bar) bar = BottomBar::Instance();
  // Showing the panel and marking its tab are separate steps here, and without a bar only the
  // marking is skipped.
  if (bar) bar->BottomBarButtonSelected(bar->GameButton.Get());
  Hide();
}

// ---- the link-back button ----

bool ManagerDetailsUI::IsWebAddress(std::string_view url) {
  // The scheme is compared in lower case, so capitals in it are accepted. Folding keeps the
  // length, so sizes of the original text can still be compared with the scheme's.
  const std::string lower = CaseFolded(url);
  for (std::string_view scheme : {"https://", "http://"}) {
    if (lower.rfind(scheme, 0) != 0) continue;
    // Something must follow the scheme, and no control character or space
    // may smuggle a second address or command past the opener.
    if (url.size() == scheme.size()) return false;
    // The limit 0x20 covers the control characters and the space, and 0x7F is the delete
    // character. Bytes of 0x80 and above pass, so non-ASCII text in an address is not refused.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
  }
  return false;
}

void ManagerDetailsUI::LinkbackTapped() {
  if (!CurrentManager) return;
  const std::string& url = CurrentManager->Definition.LinkBackURL;
  // SetData hides the button for such links, but the check is repeated where the address is
  // actually used.
  if (!IsWebAddress(url)) {
    Log::Warning("Refused to open the link of " + CurrentManager->ItemId + ": not a web address");
    return;
  }
  ::Orrindale::Sdk::UrlOpener::Open(url);
}

// ---- the window's widgets ----

ManagerDetailsUI* ManagerDetailsUI::Build(Engine::SceneObject* windowLayer) {
  using namespace WidgetFactory;
  namespace Art = OverlayArt;
  namespace Palette = OverlayArt::Palette;
  using Engine::Color;
  using Engine::SceneObject;
  const Color white = Color::White();

  SceneObject* root = Stretched(windowLayer, "ManagerDetailsUI");
  root->AddComponent<Engine::CanvasGroup>();
  SceneObject* panel = Child(root, "Window", {0.5f, 0.5f}, {0, -40}, {960, 1500});
  AddImage(Stretched(panel, "Panel"), Art::Skin("WindowPanel", Art::RoundedRect()), white, true);
  SceneObject* header = Child(panel, "Header", {0.5f, 1}, {0, -16}, {928, 150});
  // With the pivot on its top edge, the header hangs down from its anchor instead of being centred
  // on it.
  header->Rect.Pivot = {0.5f, 1};
  AddImage(header, Art::RoundedRect(), Palette::Purple);

  auto* window = root->AddComponent<ManagerDetailsUI>();
  window->TweenInType = WindowTweenIns::ScaleIn;
  window->TweenOutType = WindowTweenOuts::ScaleOut;
  window->OpenSound = "window_open";
  window->CloseSound = "window_close";
  window->DisplayName = AddLabel(Stretched(header, "DisplayName", 10), "", 66, white, true);

  // The card on the left, what it is on the right.
  SceneObject* holder = Child(panel, "CardHolder", {0, 1}, {250, -470}, {420, 560});
  // The card is shown at 85 percent, so the 420 by 560 holder appears as 357 by 476.
  holder->Rect.LocalScale = {0.85f, 0.85f, 1};
  window->Manager = ManagerCard::Build(holder, "Manager");
  SceneObject* about = Child(panel, "About", {1, 1}, {-250, -450}, {440, 520});
  window->VidlingName = AddLabel(Child(about, "VidlingName", {0.5f, 1}, {0, -50}, {440, 90}), "", 54, Palette::Ink,
                                 true, Engine::TextAlignment::Left);
  window->Rarity = AddLabel(Child(about, "Rarity", {0.5f, 1}, {0, -130}, {440, 60}), "", 40, Palette::Purple, true,
                            Engine::TextAlignment::Left);
  window->GeneratorText = AddLabel(Child(about, "GeneratorText", {0.5f, 1}, {0, -205}, {440, 50}), "Boosts", 36,
                                   Palette::Grey, true, Engine::TextAlignment::Left);
  SceneObject* target = Child(about, "TargetIcon", {0, 1}, {45, -275}, {90, 90});
  window->TargetIcon = AddImage(target, nullptr, white);
  window->TargetIcon->PreserveAspect = true;
  window->AutomationText = AddLabel(Child(about, "AutomationText", {0, 1}, {270, -275}, {340, 90}), "", 42,
                                    Palette::DeepBlue, true, Engine::TextAlignment::Left);
  SceneObject* level = Child(about, "Level", {0.5f, 1}, {0, -400}, {440, 110});
  AddImage(level, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), WithAlpha(Palette::SkyLight, 0.35f));
  AddLabel(Child(level, "LevelTitle", {0, 0.5f}, {120, 0}, {220, 80}), "Level", 44, Palette::Ink, true);
  window->RankText = AddLabel(Child(level, "RankText", {1, 0.5f}, {-110, 0}, {200, 90}), "", 64, Palette::DeepBlue, true);

  // The next rank: the multipliers now and then.
  SceneObject* next = Child(panel, "NotMaxLevel", {0.5f, 0.5f}, {0, -160}, {860, 300});
  AddImage(next, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), WithAlpha(Palette::SkyLight, 0.3f));
  window->NotMaxLevel = next;
  window->ViewMultiplier = AddLabel(Child(next, "ViewMultiplier", {0.5f, 1}, {0, -80}, {820, 120}), "", 54,
                                    Palette::Ink, true);
  window->TimeMultiplier = AddLabel(Child(next, "TimeMultiplier", {0.5f, 0}, {0, 80}, {820, 120}), "", 54,
                                    Palette::Ink, true);
  SceneObject* max = Child(panel, "MaxLevel", {0.5f, 0.5f}, {0, -160}, {860, 300});
  window->MaxLevel = AddLabel(max, "", 62, Palette::Gold, true);
  // Hidden until SetData finds an item without a next rank.
  max->SetActive(false);

  // The cards toward the next rank.
  SceneObject* bar = Child(panel, "ProgressBar", {0.5f, 0}, {0, 400}, {820, 90});
  AddImage(bar, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::Shade);
  // The fill's anchors are relative to this inset area, so even a full bar keeps a margin of 8
  // inside its frame.
  SceneObject* area = Stretched(bar, "Area", 8);
  SceneObject* fill = SceneObject::Create("ProgressBarFill", area);
  fill->Rect.Stretch();
  // A right anchor of 0 starts the bar empty. It is set after Stretch, which would otherwise
  // overwrite it.
  fill->Rect.AnchorMax = {0, 1};
  AddImage(fill, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::Green);
  window->ProgressBarFill = fill;
  window->ProgressBarText = AddLabel(Stretched(bar, "ProgressBarText"), "", 44, white, true);

  SceneObject* rankUp = Child(panel, "RankUpButton", {0.5f, 0}, {0, 200}, {560, 180});
  window->RankUpFace = Art::Skin("GreenButton", Art::ButtonFace());
  window->RankUpFaceDisabled = Art::Skin("GreyButton", Art::ButtonFace());
  window->RankUpButton = AddButton(rankUp, window->RankUpFace, Palette::Green, "", 52, "RankUpButtonText");
  // The name looked up here must match the one passed to AddButton above, since the found child is
  // used directly.
  window->RankUpButtonText = rankUp->FindChild("RankUpButtonText")->GetComponent<Engine::TextLabel>();

  SceneObject* link = Child(panel, "LinkbackButton", {0, 0}, {150, 90}, {200, 90});
  window->LinkbackButton = AddButton(link, Art::Skin("BlueButton", Art::ButtonFace()), Palette::Blue, "Watch", 40);

  SceneObject* close = Child(panel, "Close", {1, 1}, {-40, -40}, {110, 110});
  auto* closeButton = close->AddComponent<Orrindale::OrrButton>();
  Engine::SpritePtr closeArt = Engine::SpriteLibrary::FindSprite("CloseButton");
  // The library's own art is drawn untinted; the plain circle that replaces it when missing is
  // coloured red.
  closeButton->TargetGraphic = AddImage(close, closeArt ? closeArt : Art::Circle(), closeArt ? white : Palette::Red, true);
  closeButton->Transition = Engine::SelectionTransition::None;
  window->Close = closeButton;
  return window;
}

}  // namespace Scripts::UI
