/*
 * Assembles the main screen's object tree in code and hands the finished widgets to the components
 * that drive them. Build is the entry for a world: it makes the shared effect services, then the
 * background, the pages and the display with its bottom bar, and fills the window layer last.
 * Small helpers make the repeated pieces (counter, round button, page, speech bubble), and each
 * builder stores pointers to its widgets in the fields of MainUI, BottomBar or a window. Creation
 * order matters because later siblings are drawn over earlier ones. The display is returned wired
 * but without its Initialize having been called, and the tutorial layer is made separately on
 * request.
 */
#include "screens/hud/main_shell.h"

#include "screens/crate_reveal/crate_reveal_builder.h"

#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/material.h"
#include "presentation/effects/count_up_helper.h"
#include "presentation/effects/sheen_controller.h"
#include "presentation/effects/sprite_sprayer.h"
#include "screens/booster/battery_window.h"
#include "screens/hud/bottom_bar.h"
#include "screens/hud/main_ui.h"
#include "screens/overlays/overlay_art.h"
#include "screens/overlays/system_overlays.h"
#include "screens/games/automate_window.h"
#include "screens/games/generators_panel.h"
#include "screens/games/new_room_pop_up.h"
#include "screens/pages/panel.h"
#include "screens/tutorial/tutorial_text.h"
#include "screens/ui/widget_factory.h"
#include "screens/window_manager.h"

namespace Scripts::UI::MainShell {

namespace {

using Engine::Color;
using Engine::SceneObject;
using Engine::TextAlignment;
using Engine::Vector2;
using namespace WidgetFactory;
namespace Art = OverlayArt;
namespace Palette = OverlayArt::Palette;

constexpr Color White = Color::White();
// Higher than the tutorial's 93, so flying icons are drawn over the speech bubbles too.
constexpr int kSprayCanvasSortingOrder = 97;
// Above the world's screens, below the toasts and the loading screen.
constexpr int kTutorialSortingOrder = 93;

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// Takes a colour as 0xRRGGBB and scales each byte to 0..1: 0xD6AEFF becomes 214/255, 174/255 and
// 255/255, about 0.84, 0.68 and 1. Bits above the lowest 24 are masked away, so the opacity has to
// come through `alpha`.
Color Hex(uint32_t rgb, float alpha = 1) {
  return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, alpha};
}


// The sprite keeps its proportions, so `size` is a box it is fitted into and not the exact size
// drawn.
Engine::Image* Icon(SceneObject* parent, const char* name, const char* sprite, Vector2 anchor, Vector2 position,
                    Vector2 size) {
  Engine::Image* image = AddImage(Child(parent, name, anchor, position, size), Sprite(sprite), White);
  image->PreserveAspect = true;
  return image;
}

// A page stretched over the screen, with its background colours.
template <class T>
T* Page(SceneObject* pages, const char* name, int order, Color top, Color bottom, Color tiled) {
  SceneObject* object = Stretched(pages, name);
  object->AddComponent<Engine::CanvasGroup>();
  T* page = object->AddComponent<T>();
  // Order comes from the caller and need not follow creation: Build makes the games page first
  // with 0, then the vidlings page with -1 and the library with 3.
  page->Order = order;
  page->TopBackgroundColor = top;
  page->BottomBackgroundColor = bottom;
  page->TileBackgroundColor = tiled;
  return page;
}

// One currency pill, measured from the display's top left corner. The widgets go back inside a
// CurrencyDisplay whose Currency and Listener are still empty; MainUI::BindCurrency fills those,
// and may replace the icon by the one in the currency's definition.
MainUI::CurrencyDisplay Counter(SceneObject* hud, const char* name, float x, const char* iconSprite) {
  MainUI::CurrencyDisplay display;
  SceneObject* root = Child(hud, name, {0, 1}, {x, -230}, {300, 88});
  display.Parent = root;
  AddImage(root, Sprite("HudPill"), White);
  display.Icon = Icon(root, "Icon", iconSprite, {0, 0.5f}, {30, 2}, {96, 96});
  display.LerpPosition = display.Icon->GetSceneObject();
  SceneObject* text = Stretched(root, "CurrencyText");
  // The insets leave 300 - 76 - 62 = 162 units for the number, between the icon on the left and
  // the plus button on the right. A larger icon or button needs a larger inset here.
  text->Rect.SetOffsetMin({76, 0});
  text->Rect.SetOffsetMax({-62, 0});
  display.CurrencyText = AddLabel(text, "0", 42, White, true);
  // The widest balance ("999.99 CW") stays on one line inside the pill.
  display.CurrencyText->ShrinkToFit = true;
  SceneObject* plus = Child(root, "ShopPlusButton", {1, 0.5f}, {-30, 0}, {72, 72});
  auto* button = plus->AddComponent<Orrindale::OrrButton>();
  button->TargetGraphic = AddImage(plus, Sprite("PlusButton"), White, /*raycastTarget=*/true);
  // Without a selection transition the engine does not restyle the face, although MainUI::UpdateUi
  // keeps switching this button's Interactable with the shop tab.
  button->Transition = Engine::SelectionTransition::None;
  display.ShopPlusButton = button;
  return display;
}

// The icon scales with the button: a size of 120 gives an icon box of 74.4 units, raised by 4.8.
// `face` is an optional way out for the background image, for callers that restyle it later; null
// means it is not wanted.
Orrindale::OrrButton* RoundButton(SceneObject* parent, const char* name, Vector2 anchor, Vector2 position, float size,
                                  Color tint, const char* iconSprite, Engine::Image** face = nullptr) {
  SceneObject* root = Child(parent, name, anchor, position, {size, size});
  Engine::Image* image = AddImage(root, Sprite("RoundButton"), tint, /*raycastTarget=*/true);
  auto* button = root->AddComponent<Orrindale::OrrButton>();
  button->TargetGraphic = image;
  button->Transition = Engine::SelectionTransition::None;
  Icon(root, "Icon", iconSprite, {0.5f, 0.5f}, {0, size * 0.04f}, {size * 0.62f, size * 0.62f});
  if (face) *face = image;
  return button;
}

// Fills the widget fields of `hud` that Initialize, UpdateUi and the prestige bar work with. Those
// methods skip a missing widget in most places, so a field forgotten here tends to show as a part
// that never updates and not as an error.
void BuildHud(SceneObject* ui, MainUI& hud) {
  SceneObject* root = Stretched(ui, "HUD");

  // Level badge and the subscriber counter.
  SceneObject* level = Child(root, "LevelBadge", {0, 1}, {96, -96}, {136, 136});
  AddImage(level, Sprite("LevelStar"), White);
  // The "1" stands until MainUI::Initialize writes the level, which is the prestige plus one.
  hud.LevelText = AddLabel(Stretched(level, "LevelText", 20), "1", 50, Palette::Ink, true);
  SceneObject* subs = Child(root, "SubsButton", {0, 1}, {340, -96}, {300, 92});
  hud.SubsBackground = AddImage(subs, Sprite("HudPill"), White, /*raycastTarget=*/true);
  auto* subsButton = subs->AddComponent<Orrindale::OrrButton>();
  subsButton->TargetGraphic = hud.SubsBackground.Get();
  subsButton->Transition = Engine::SelectionTransition::None;
  hud.SubsButton = subsButton;
  // This is the icon outside events; during an event Initialize puts CrownsIcon, loaded below, in
  // its place.
  hud.SubsIcon = Icon(subs, "SubsIcon", "Currency_SU", {0, 0.5f}, {30, 4}, {96, 96});
  SceneObject* subsText = Stretched(subs, "SubsText");
  subsText->Rect.SetOffsetMin({80, 0});
  subsText->Rect.SetOffsetMax({-20, 0});
  hud.SubsText = AddLabel(subsText, "0", 44, White, true);
  hud.SubsText->ShrinkToFit = true;
  hud.NameText = AddLabel(Child(root, "NameText", {0, 1}, {340, -160}, {300, 40}), "", 30, White, true);
  hud.CrownsIcon = Sprite("Currency_TR");

  // Settings with the link-account dot.
  Orrindale::OrrButton* settings =
      RoundButton(root, "SettingsButton", {1, 1}, {-92, -96}, 120, Palette::Blue, "Icon_Settings");
  hud.SettingsButton = settings;
  // Hung from the settings button so that it moves and hides with it. MainUI::UpdateUi shows and
  // hides the dot through its alpha, so the object itself stays active.
  hud.LinkMeDot = AddImage(Child(settings->GetSceneObject(), "LinkMeDot", {1, 1}, {-16, -16}, {44, 44}),
                           Sprite("NotificationDot"), White);

  // The counters stand 340 units apart and are 300 wide, which leaves gaps of 40. Their order here
  // has no say in which currency they show: Initialize binds each field by name.
  hud.SoftCurrency = Counter(root, "SoftCurrency", 200, "Currency_Views");
  hud.SecondaryCurrency = Counter(root, "SecondaryCurrency", 540, "Currency_Card");
  hud.HardCurrency = Counter(root, "HardCurrency", 880, "Currency_HA");

  // The prestige bar: frame, fill, notches, the chest and the amount at its end.
  SceneObject* barRoot = Child(root, "PrestigeBar", {0, 1}, {430, -348}, {760, 64});
  hud.PrestigeBarHolder = barRoot->AddComponent<Engine::CanvasGroup>();
  AddImage(barRoot, Sprite("ProgressBarFrame"), White);
  // The inset of 10 on each side keeps the fill and the notches inside the frame, so a bar of 760
  // by 64 has 740 by 44 units to fill.
  SceneObject* fillArea = Stretched(barRoot, "FillArea", 10);
  SceneObject* fill = SceneObject::Create("Fill", fillArea);
  fill->Rect.Stretch();
  // With both horizontal anchors at 0 the fill has no width. MainUI moves AnchorMax.x between 0
  // and 1 to show progress: at 0.6 the fill covers 60% of FillArea, or 444 of its 740 units. The
  // offsets must stay at zero for that to hold.
  fill->Rect.AnchorMax = {0, 1};
  // The fill is purple while missions remain and gold once the level-up is ready.
  hud.PrestigeProgressBarNotFull = Sprite("ProgressBarFill");
  hud.PrestigeProgressBarFull = Sprite("ProgressBarFill");
  hud.PrestigeProgressBarFill = AddImage(fill, hud.PrestigeProgressBarNotFull, White);
  SceneObject* notches = Stretched(fillArea, "NotchParent");
  hud.NotchParent = notches;
  // The pattern for the marks between missions: 14 units wide, with its height coming from the
  // anchors set next. MainUI::SetUpPrestigeBar copies it and moves both horizontal anchors of the
  // copy. It stays inactive, so a copy has to be switched on.
  SceneObject* notch = Child(notches, "Notch", {0, 0}, {0, 0}, {14, 0});
  notch->Rect.AnchorMax = {0, 1};
  AddImage(notch, Sprite("PrestigeNotch"), White);
  notch->SetActive(false);
  hud.NotchTemplate = notch;
  hud.NotchFilled = Sprite("PrestigeNotchFilled");
  hud.NotchNotFilled = Sprite("PrestigeNotch");
  hud.PrestigeChest = Icon(barRoot, "PrestigeChest", "CommonCrate", {1, 0.5f}, {10, 8}, {130, 130});
  // The count sits on its own pill, over the notches that would cut through it.
  SceneObject* amount = Child(barRoot, "MissionAmountText", {0.5f, 0.5f}, {0, 0}, {130, 50});
  AddImage(amount, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::DeepBlue);
  hud.MissionAmountText = AddLabel(amount, "0/0", 35, White, true);
  // "Level Up!" takes the chest's place, clear of the buy-amount switch to its right.
  SceneObject* prestige = Child(barRoot, "PrestigeButton", {1, 0.5f}, {-20, 0}, {200, 100});
  hud.PrestigeButton = AddButton(prestige, Art::Skin("GoldButton", Art::ButtonFace()), Palette::Gold, "Level Up!", 38);
  // Starts hidden while the chest and the count are visible. MainUI::ApplyBarState later shows
  // either this button or those two, never both.
  prestige->SetActive(false);

  SceneObject* buyAmount = Child(root, "TogglePurchaseAmount", {1, 1}, {-96, -348}, {150, 92});
  // MainUI::RefreshPurchaseLabel finds the text by searching this button's children for a label,
  // so a second label under it could be picked instead.
  hud.TogglePurchaseAmount = AddButton(buyAmount, Art::Skin("BlueButton", Art::ButtonFace()), Palette::Blue, "x1", 44);

  // Made last so that it lies over the rest of the display's root. It starts fully clear and shows
  // nothing until something gives it a colour.
  hud.MainOverlay = AddImage(Stretched(root, "MainOverlay"), nullptr, Color(0, 0, 0, 0));
}

// Stretches across the bottom edge of the display: the anchors span the full width, so the zero in
// SizeDelta adds none, and the bottom pivot lets the 250 units of height grow upwards.
BottomBar* BuildBottomBar(SceneObject* ui) {
  SceneObject* root = SceneObject::Create("BottomBar", ui);
  root->Rect.AnchorMin = {0, 0};
  root->Rect.AnchorMax = {1, 0};
  root->Rect.Pivot = {0.5f, 0};
  root->Rect.SizeDelta = {0, 250};
  AddImage(Stretched(root, "Tray"), Sprite("BottomBarBackground"), White);
  auto* bar = root->AddComponent<BottomBar>();

  // One row per tab. The loop turns row i into buttons[i], and the assignments after it pick tabs
  // by that index, so a row moved here needs its index changed below or the bar would drive the
  // wrong tab.
  struct TabArt {
    const char* Name;
    const char* Sprite;
    const char* Caption;
  };
  const TabArt tabs[] = {{"ManagersButton", "Tab_Vidlings", "Vidlings"},
                         {"GameButton", "Tab_Games", "Games"},
                         {"ShopButton", "Tab_Shop", "Shop"},
                         {"EventsButton", "Tab_Events", "Events"},
                         {"GameLibraryButton", "Tab_GameLibrary", "Library"}};
  Orrindale::OrrButton* buttons[5] = {};
  for (int i = 0; i < 5; ++i) {
    // Slot centres fall at 0.1, 0.3, 0.5, 0.7 and 0.9 of the width, which spaces the tabs evenly
    // on any screen. Each tab sits inside its slot, and the bar keeps some of the slots as the
    // "Middle" objects.
    SceneObject* slot = Child(root, std::string(tabs[i].Name) + "Middle", {(i + 0.5f) / 5, 0}, {0, 140}, {200, 200});
    SceneObject* tab = Child(slot, tabs[i].Name, {0.5f, 0.5f}, {0, 14}, {150, 150});
    Engine::Image* image = AddImage(tab, Sprite(tabs[i].Sprite), White, /*raycastTarget=*/true);
    image->PreserveAspect = true;
    auto* button = tab->AddComponent<Orrindale::OrrButton>();
    button->TargetGraphic = image;
    button->Transition = Engine::SelectionTransition::None;
    buttons[i] = button;
    // The caption belongs to the slot and not to the tab, so moving or scaling the tab leaves the
    // caption where it is.
    AddLabel(Child(slot, "Caption", {0.5f, 0}, {0, 22}, {200, 44}), tabs[i].Caption, 32, Palette::Ink, true);
  }
  bar->ManagersButton = buttons[0];
  // The image found is the one added in the loop, on the tab's own object; images on badges live
  // on child objects and are not considered.
  bar->ManagersIcon = buttons[0]->GetSceneObject()->GetComponent<Engine::Image>();
  bar->ManagerButtonMiddle = buttons[0]->GetSceneObject()->Parent();
  bar->GameButton = buttons[1];
  bar->ShopButton = buttons[2];
  bar->EventsButton = buttons[3];
  bar->EventIcon = buttons[3]->GetSceneObject()->GetComponent<Engine::Image>();
  bar->EventButtonMiddle = buttons[3]->GetSceneObject()->Parent();
  bar->GameLibraryButton = buttons[4];
  bar->GameLibraryIcon = buttons[4]->GetSceneObject()->GetComponent<Engine::Image>();
  bar->GameLibraryButtonMiddle = buttons[4]->GetSceneObject()->Parent();

  // Shop badge above the shop tab, event badge above the event tab.
  SceneObject* shopBadge = Child(buttons[2]->GetSceneObject(), "ShopNotification", {0.5f, 1}, {0, 4}, {210, 70});
  // The last argument names the label's object. The FindChild call that follows looks it up by the
  // same name and uses the result directly, so both strings have to change together.
  bar->ShopNotification = AddButton(shopBadge, Art::Skin("RedButton", Art::ButtonFace()), Palette::Red, "", 30,
                                    "ShopNotificationText");
  bar->ShopNotificationText = shopBadge->FindChild("ShopNotificationText")->GetComponent<Engine::TextLabel>();
  bar->ShopTimerText = AddLabel(Child(shopBadge, "ShopTimerText", {0.5f, 0}, {0, -20}, {210, 36}), "", 26, Palette::Ink, true);
  shopBadge->SetActive(false);
  // Small enough to cover just the corner of the events tab. Like the shop badge it is a child of
  // its tab and starts inactive, so it is invisible until switched on.
  SceneObject* eventBadge = Child(buttons[3]->GetSceneObject(), "EventsNotification", {1, 1}, {-18, -18}, {52, 52});
  auto* eventBadgeButton = eventBadge->AddComponent<Orrindale::OrrButton>();
  eventBadgeButton->TargetGraphic = AddImage(eventBadge, Sprite("NotificationDot"), White, true);
  bar->EventsNotification = eventBadgeButton;
  eventBadge->SetActive(false);
  bar->EventsTimerText =
      AddLabel(Child(buttons[3]->GetSceneObject(), "EventsTimerText", {0.5f, 1}, {0, 20}, {220, 40}), "", 28, Palette::Ink, true);

  // The booster and the offerwall float above the tray on the games page.
  Engine::Image* batteryFace = nullptr;
  // `batteryFace` receives the button's background, which the bar keeps beside the button so that
  // the face can be changed on its own.
  bar->BatteryButton =
      RoundButton(root, "BatteryButton", {1, 1}, {-110, 120}, 170, Palette::Purple, "Icon_Booster", &batteryFace);
  bar->BatteryButtonBG = batteryFace;
  // Placed under the booster button, so hiding that button hides its remaining time as well.
  SceneObject* timer = Child(bar->BatteryButton->GetSceneObject(), "BatteryTimerText", {0.5f, 0}, {0, -10}, {220, 50});
  bar->BatteryTimerText = AddLabel(timer, "", 36, Palette::DeepBlue, true);
  bar->OfferwallButton = RoundButton(root, "OfferwallButton", {0, 1}, {110, 120}, 150, Palette::Green, "Icon_Gift");
  return bar;
}

// Turns `root` into a speech bubble and returns its parts. Dude is left unset, and Parent and
// Group refer to `root` itself; a caller whose bubble is one piece of something larger has to
// point them at the larger object, as the large tutorial container does.
TutorialTextContainer Bubble(SceneObject* root, const char* name, Vector2 size, float textInset) {
  TutorialTextContainer container;
  container.Parent = root;
  container.Group = root->AddComponent<Engine::CanvasGroup>();
  SceneObject* bg = Stretched(root, "TextBg");
  container.TextBg = AddImage(bg, Art::Skin("SpeechBubble", Art::RoundedRect()), White);
  // The ghost label is fully transparent and shares inset, font size and alignment with the
  // visible one, so the same string takes the same lines in both. Change these settings on both
  // labels or their layouts drift apart.
  SceneObject* ghost = Stretched(bg, "GhostText", textInset);
  container.GhostText = AddLabel(ghost, "", 46, Color(0, 0, 0, 0), false, TextAlignment::Left);
  SceneObject* text = Stretched(bg, "Text", textInset);
  container.Text = AddLabel(text, "", 46, Palette::Ink, false, TextAlignment::Left);
  (void)name;
  (void)size;
  return container;
}

}  // namespace

// Adds a new window on each call without looking for an earlier one; Build makes that check first.
// The component sits on the stretched root, while the visible card of 900 by 820 is a child of it.
BatteryWindow* BuildBatteryWindow(SceneObject* windowLayer) {
  SceneObject* root = Stretched(windowLayer, "BatteryWindow");
  root->AddComponent<Engine::CanvasGroup>();
  SceneObject* card = Child(root, "Window", {0.5f, 0.5f}, {0, 0}, {900, 820});
  AddImage(Stretched(card, "Panel"), Art::Skin("WindowPanel", Art::RoundedRect()), White, /*raycastTarget=*/true);
  SceneObject* header = Child(card, "Header", {0.5f, 1}, {0, -16}, {868, 150});
  // With the pivot on its top edge the header hangs down from 16 units below the card's top. Its
  // width of 868 leaves the same 16 units on either side of the 900 wide card.
  header->Rect.Pivot = {0.5f, 1};
  AddImage(header, Art::RoundedRect(), Palette::Purple);
  AddLabel(Stretched(header, "Title", 10), "Viral Booster", 68, White, true);

  auto* window = root->AddComponent<BatteryWindow>();
  window->TweenInType = WindowTweenIns::ScaleIn;
  window->TweenOutType = WindowTweenOuts::ScaleOut;
  window->OpenSound = "window_open";
  window->CloseSound = "window_close";

  window->Icon = Icon(card, "Icon", "Icon_Booster", {0.5f, 1}, {0, -280}, {180, 180});
  // This sentence and the "24h" mark under the bar are fixed texts that are not handed to the
  // window. A change to the booster's length or limit has to be made in them by hand.
  AddLabel(Child(card, "Text", {0.5f, 1}, {0, -430}, {780, 110}), "Watch a video to earn 2x views for 4 more hours!", 42,
           Palette::Ink, false);

  SceneObject* bar = Child(card, "ProgressBar", {0.5f, 0}, {0, 300}, {760, 72});
  AddImage(bar, Sprite("ProgressBarFrame"), White);
  SceneObject* area = Stretched(bar, "Area", 11);
  // Created before the purple fill so that the fill covers it. The gold therefore shows just where
  // it reaches beyond the purple, as the stretch one more video would add. Both start without
  // width, in the same way as the prestige bar's fill.
  SceneObject* add = SceneObject::Create("ProgressBarAdd", area);
  add->Rect.Stretch();
  add->Rect.AnchorMax = {0, 1};
  AddImage(add, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), WithAlpha(Palette::GoldLight, 0.85f));
  window->ProgressBarAdd = add;
  SceneObject* fill = SceneObject::Create("ProgressBarFill", area);
  fill->Rect.Stretch();
  fill->Rect.AnchorMax = {0, 1};
  AddImage(fill, Art::Skin("WhiteRoundedRect", Art::RoundedRect()), Palette::Purple);
  window->ProgressBarFill = fill;
  window->ProgressBarText = AddLabel(Stretched(bar, "ProgressBarText"), "", 36, White, true);
  window->ProgressBarAddText =
      AddLabel(Child(bar, "ProgressBarAddText", {1, 0.5f}, {-60, 64}, {140, 50}), "+4h", 40, Palette::Gold, true);
  AddLabel(Child(bar, "Max", {1, 0}, {-40, -34}, {120, 40}), "24h", 30, Palette::Grey, true);

  SceneObject* button = Child(card, "Button", {0.5f, 0}, {0, 140}, {460, 150});
  window->Button = AddButton(button, Art::Skin("GreenButton", Art::ButtonFace()), Palette::Green, "Boost it!", 52, "ButtonText");
  // Found by the name given to AddButton one line earlier; the two strings must stay equal.
  window->ButtonText = button->FindChild("ButtonText")->GetComponent<Engine::TextLabel>();
  AddImage(Child(button, "AdIcon", {0, 0.5f}, {-10, 10}, {90, 90}), Sprite("Icon_Ad"), White)->PreserveAspect = true;

  SceneObject* close = Child(card, "Close", {1, 1}, {-40, -40}, {110, 110});
  auto* closeButton = close->AddComponent<Orrindale::OrrButton>();
  closeButton->TargetGraphic = AddImage(close, Sprite("CloseButton"), White, /*raycastTarget=*/true);
  closeButton->Transition = Engine::SelectionTransition::None;
  window->Close = closeButton;
  return window;
}

// A living instance is returned as it is. A new one is built with its containers and overlay
// inactive, so creating it changes nothing on screen by itself.
TutorialText* EnsureTutorialText() {
  if (TutorialText* existing = TutorialText::Instance()) return existing;
  SceneObject* root = SceneObject::Create("TutorialText");
  root->Rect.Stretch();
  root->AddComponent<Engine::Canvas>()->SortingOrder = kTutorialSortingOrder;
  auto* tutorial = root->AddComponent<TutorialText>();

  // Three markers of zero size that give positions and draw nothing. The small bubble made below
  // starts at the same place as the bottom one, 520 units above the lower edge.
  tutorial->TutorialTextTop = Child(root, "TutorialTextTop", {0.5f, 1}, {0, -620}, {0, 0});
  tutorial->TutorialTextMid = Child(root, "TutorialTextMid", {0.5f, 0.5f}, {0, 0}, {0, 0});
  tutorial->TutorialTextBottom = Child(root, "TutorialTextBottom", {0.5f, 0}, {0, 520}, {0, 0});

  // Created ahead of the bubbles so that it lies beneath them. It takes raycasts and would catch
  // taps meant for the screens below even while its colour is still clear, which is why it starts
  // inactive.
  SceneObject* overlay = Stretched(root, "Overlay");
  tutorial->Overlay = AddImage(overlay, Sprite("WhitePixel"), Color(0.05f, 0.08f, 0.16f, 0), /*raycastTarget=*/true);
  overlay->SetActive(false);

  SceneObject* small = Child(root, "TutorialTextContainer", {0.5f, 0}, {0, 520}, {920, 300});
  tutorial->TextContainer = Bubble(small, "Small", {920, 300}, 60);
  small->SetActive(false);

  SceneObject* large = Child(root, "TutorialTextContainerLarge", {0.5f, 0}, {0, 700}, {1000, 820});
  SceneObject* dude = Child(large, "Dude", {0, 0}, {0, 0}, {520, 520});
  // A pivot in the corner stands the figure exactly on the container's lower left corner, whatever
  // its size.
  dude->Rect.Pivot = {0, 0};
  Engine::SpritePtr face = Sprite("VidlingFace_03");
  if (!face) face = Sprite("Tab_Vidlings");
  // When neither sprite can be loaded the image turns transparent; an image without a sprite would
  // otherwise show as a plain white square.
  AddImage(Child(dude, "Body", {0.5f, 0.5f}, {0, 0}, {420, 420}), face, face ? White : Color(1, 1, 1, 0))->PreserveAspect = true;
  SceneObject* largeBubble = Child(large, "Bubble", {0.5f, 1}, {60, -200}, {900, 380});
  TutorialTextContainer full = Bubble(largeBubble, "Large", {900, 380}, 70);
  // Bubble set these two to the bubble alone. Pointing them at the whole container makes a fade or
  // a move take the figure and the tap text along.
  full.Parent = large;
  full.Group = large->AddComponent<Engine::CanvasGroup>();
  full.Dude = dude;
  // Stored after the overrides above, because later changes to `full` would not reach the stored
  // value.
  tutorial->FullTextContainer = full;
  SceneObject* tap = Child(large, "TapText", {0.5f, 0}, {120, 60}, {500, 70});
  tutorial->TapText = AddLabel(tap, "Tap to continue", 40, White, true);
  large->SetActive(false);

  tutorial->TutorialTextContainerSmall = small;
  tutorial->TutorialTextContainerLarge = large;
  return tutorial;
}

// The two services are checked separately, so one that survived is kept while the other is made
// again. The counter comes first because a living sprayer ends the function early.
void EnsureEffectServices() {
  if (!CountUpHelper::Instance()) SceneObject::Create("CountUpHelper")->AddComponent<CountUpHelper>();
  if (SpriteSprayer::Instance()) return;
  SceneObject* root = SceneObject::Create("SpriteSprayer");
  root->Rect.Stretch();
  auto* canvas = root->AddComponent<Engine::Canvas>();
  canvas->SortingOrder = kSprayCanvasSortingOrder;
  SceneObject* templ = Child(root, "SprayableSprite", {0.5f, 0.5f}, {0, 0}, {96, 96});
  Engine::Image* image = AddImage(templ, nullptr, White);
  image->PreserveAspect = true;
  // The template stays hidden; it is there to be copied for the icons that fly.
  templ->SetActive(false);
  auto* sprayer = root->AddComponent<SpriteSprayer>();
  sprayer->DynamicCanvas = root;
  sprayer->SprayableSpriteTemplate = templ;
  // Comes last, once the canvas and the template are in place for it.
  sprayer->Initialize();
}

// Returns null without a world. The search for an existing display includes inactive objects, so a
// hidden one also counts and is not built twice.
MainUI* Build(SceneObject* worldRoot) {
  if (!worldRoot) return nullptr;
  if (MainUI* existing = worldRoot->GetComponentInChildren<MainUI>(true)) return existing;
  EnsureEffectServices();
  // Added before the display exists, so that MainUI::Initialize can find a controller when it asks
  // for the progress bar's sheen.
  if (!worldRoot->GetComponent<SheenController>()) worldRoot->AddComponent<SheenController>();

  SceneObject* ui = worldRoot->FindChild("UI");
  if (!ui) {
    ui = Stretched(worldRoot, "UI");
  }
  SceneObject* home = Stretched(ui, "BackgroundHome");
  // A "UI" object from the world may already have children. Index 0 puts the background behind all
  // of them, and the pages then take index 1, right above it.
  home->SetSiblingIndex(0);
  SceneObject* holder = Stretched(home, "BackgroundHolder");
  Engine::Image* gradient = AddImage(Stretched(holder, "Gradient"), Sprite("WhitePixel"), White);
  // These two colours are more than a first look: MainUI::Initialize reads them back from the
  // material as the default gradient.
  auto material = Engine::Material::Create(Engine::MaterialEffect::Gradient, "BackgroundGradient");
  material->SetColor("_TopColor", Palette::SkyLight);
  material->SetColor("_BottomColor", Palette::Blue);
  gradient->SetMaterial(material);
  Engine::Image* tiled = AddImage(Stretched(holder, "Tiled"), Sprite("WhitePixel"), Color(1, 1, 1, 0.08f));

  SceneObject* pages = Stretched(ui, "Pages");
  pages->SetSiblingIndex(1);
  auto* games = Page<GeneratorsPanel>(pages, "GeneratorsPanel", 0, Palette::SkyLight, Palette::Blue, Color(1, 1, 1, 0.08f));
  // The house belongs to the games page and slides with it.
  if (SceneObject* house = worldRoot->FindChild("House")) house->SetParent(games->GetSceneObject(), 0);
  auto* vidlings = Page<ManagerPanel>(pages, "ManagerPanel", -1, Hex(0xD6AEFF), Hex(0x8444EA), Color(1, 1, 1, 0.1f));
  ManagerPanel::BuildPage(*vidlings);
  // The library builds its own list when it is initialised.
  Page<GameLibraryPanel>(pages, "GameLibraryPanel", 3, Palette::GoldLight, Hex(0xF79600), Color(1, 1, 1, 0.1f));

  SceneObject* hudObject = Stretched(ui, "MainUI");
  auto* hud = hudObject->AddComponent<MainUI>();
  // The display recolours these images and can lend the holder to another parent. `home` is kept
  // as the place ResetBackground returns the holder to.
  hud->TiledBG = tiled;
  hud->BackgroundGradientNear = gradient;
  hud->BackgroundHolder = holder;
  hud->BackgroundMainParent = home;
  BuildHud(hudObject, *hud);
  hud->BottomUI = BuildBottomBar(hudObject);

  // The window layer lies above the display.
  WindowManager* manager = ui->GetComponentInChildren<WindowManager>(true);
  // The layer is looked for under "UI" first, then as the living instance elsewhere, and is built
  // when both fail. Only a layer directly under "UI" is moved to the front afterwards; one that
  // lives elsewhere keeps its place.
  if (!manager) manager = WindowManager::Instance();
  if (!manager) manager = BuildWindowLayer(ui);
  // Windows the world template brought lie above the display too.
  if (manager->GetSceneObject()->Parent() == ui) manager->GetSceneObject()->SetAsLastSibling();
  // The search includes inactive objects, because a closed window may be hidden and would
  // otherwise be built a second time. The other windows checked below follow the same rule.
  if (!manager->GetSceneObject()->GetComponentInChildren<BatteryWindow>(true))
    BuildBatteryWindow(manager->GetSceneObject());
  CrateReveal::BuildRewardWindows(manager->GetSceneObject());
  if (!manager->GetSceneObject()->GetComponentInChildren<AutomateWindow>(true))
    AutomateWindow::Build(manager->GetSceneObject());
  if (!manager->GetSceneObject()->GetComponentInChildren<NewRoomPopUp>(true))
    NewRoomPopUp::Build(manager->GetSceneObject());
  // Empty entries are skipped. A builder registered after this loop has run gets its turn at the
  // next Build that makes a display.
  for (const auto& build : WindowBuilders())
    if (build) build(manager->GetSceneObject());
  return hud;
}

// The list is a static inside the function, so it is constructed on first use and can be filled
// even from the initialisers of other files' globals. It is returned by reference: callers add to
// the one shared list.
std::vector<std::function<void(Engine::SceneObject*)>>& WindowBuilders() {
  static std::vector<std::function<void(Engine::SceneObject*)>> builders;
  return builders;
}

}  // namespace Scripts::UI::MainShell
