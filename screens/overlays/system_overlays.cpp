/*
 * Builds in code the object trees of the system overlays, the window layer and the sync error
 * window, and adds to each the component that runs it. Every system overlay starts from
 * OverlayCanvas, whose sorting order decides what covers what; within a tree, children added later
 * draw over earlier ones, so the order of the calls matters. Handles reach the components in two
 * ways: LoadingScreen and DataSyncError find their widgets by child name when initialized, so
 * those names must match their fields, while the other builders assign the handles directly.
 */
#include "screens/overlays/system_overlays.h"

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout_group.h"
#include "screens/overlays/alerts_canvas.h"
#include "screens/overlays/data_sync_error.h"
#include "screens/overlays/full_screen_fade.h"
#include "screens/overlays/loading_screen.h"
#include "screens/overlays/overlay_art.h"
#include "screens/overlays/toast_text.h"
#include "screens/ui/widget_factory.h"
#include "screens/window_manager.h"

namespace Scripts::UI {

namespace {

using Engine::Color;
using Engine::SceneObject;
using Engine::TextAlignment;
using Engine::Vector2;
namespace Art = OverlayArt;
namespace Palette = OverlayArt::Palette;
using namespace WidgetFactory;

constexpr Color White = Color::White();

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

SceneObject* OverlayCanvas(SceneObject* parent, std::string name, int sortingOrder) {
  SceneObject* o = SceneObject::Create(std::move(name), parent);
  o->Rect.Stretch();
  auto* canvas = o->AddComponent<Engine::Canvas>();
  canvas->SortingOrder = sortingOrder;
  // A canvas nested under another needs the override for its own sorting order to count; without a
  // parent it is the root and has nothing to override.
  canvas->OverrideSorting = parent != nullptr;
  return o;
}

// A dropped shadow under a panel of the given size: a sibling placed just before it.
void AddShadow(SceneObject* panel, float spread, float drop) {
  // The shadow becomes a child of `panel`, so it has to be added before the visible face, or it
  // would cover it. The negative inset makes it reach past the panel by `spread`, and `drop` moves
  // it down.
  SceneObject* shadow = Stretched(panel, "Shadow", -spread);
  shadow->Rect.AnchoredPosition = {0, -drop};
  AddImage(shadow, Art::Shadow(), WithAlpha(Palette::Shade, 0.35f));
}

// A white rounded card with a coloured header band carrying a title label.
SceneObject* Card(SceneObject* parent, std::string name, Vector2 size, Color header, SceneObject** headerOut) {
  SceneObject* card = Child(parent, std::move(name), {0.5f, 0.5f}, {0, 0}, size);
  AddShadow(card, 34, 16);
  SceneObject* panel = Stretched(card, "Panel");
  // Takes taps, so that they do not fall through the card to the backdrop behind it.
  AddImage(panel, Art::Skin("WindowPanel", Art::RoundedRect()), White, /*raycastTarget=*/true);
  // For a 920-wide card the header is 888 wide, 16 in from the sides and the top; the pivot on its
  // top edge makes the offset count from there.
  SceneObject* band = Child(card, "Header", {0.5f, 1}, {0, -16}, {size.x - 32, 150});
  band->Rect.Pivot = {0.5f, 1};
  AddImage(band, Art::RoundedRect(), header);
  // A lighter gloss strip on the band's upper half.
  SceneObject* gloss = Child(band, "Gloss", {0.5f, 1}, {0, -10}, {size.x - 90, 28});
  gloss->Rect.Pivot = {0.5f, 1};
  AddImage(gloss, Art::RoundedRect(), WithAlpha(White, 0.18f));
  *headerOut = band;
  return card;
}

}  // namespace

LoadingScreen* BuildLoadingScreen(SceneObject* parent) {
  SceneObject* root = OverlayCanvas(parent, "LoadingScreen", LoadingScreenSortingOrder);

  // A bright sky with soft bubbles; it takes every tap while loading.
  SceneObject* background = Stretched(root, "Background");
  AddImage(background, Art::VerticalGradient(Palette::SkyLight, Palette::Purple), White, /*raycastTarget=*/true);
  struct Bubble {
    Vector2 Anchor, Size;
    float Alpha;
  };
  const Bubble bubbles[] = {{{0.12f, 0.9f}, {300, 300}, 0.16f}, {{0.92f, 0.78f}, {420, 420}, 0.12f},
                            {{0.05f, 0.45f}, {220, 220}, 0.10f}, {{0.86f, 0.28f}, {260, 260}, 0.14f},
                            {{0.3f, 0.08f}, {380, 380}, 0.10f},  {{0.62f, 0.95f}, {160, 160}, 0.18f}};
  SceneObject* bubbleLayer = Stretched(root, "Bubbles");
  for (const Bubble& b : bubbles)
    AddImage(Child(bubbleLayer, "Bubble", b.Anchor, {0, 0}, b.Size), Art::Circle(), WithAlpha(White, b.Alpha));

  SceneObject* emblem = Child(root, "Emblem", {0.5f, 0.68f}, {0, 40}, {380, 380});
  AddImage(emblem, Art::HouseLogo(), White);
  SceneObject* title = Child(root, "Title", {0.5f, 0.68f}, {0, -230}, {1000, 170});
  AddLabel(title, "Vidhouse", 150, White, /*bold=*/true);

  SceneObject* caption = Child(root, "LoadingText", {0.5f, 0.2f}, {0, 100}, {960, 80});
  AddLabel(caption, "", 50, White, /*bold=*/true);
  SceneObject* frame = Child(root, "ProgressBarFrame", {0.5f, 0.2f}, {0, 0}, {780, 76});
  AddImage(frame, Art::RoundedRect(), WithAlpha(Palette::DeepBlue, 0.35f));
  SceneObject* fillArea = Stretched(frame, "FillArea", 10);
  SceneObject* fill = SceneObject::Create("LoadingProgressBar", fillArea);
  fill->Rect.AnchorMin = {0, 0};
  // Starts empty. With the left anchor at 0 and no size delta, the width is the right anchor's
  // fraction of FillArea, so UpdateLoadingScreen sets 0.5 to fill the left half.
  fill->Rect.AnchorMax = {0, 1};
  fill->Rect.SizeDelta = {0, 0};
  AddImage(fill, Art::RoundedRect(), Palette::Gold);
  SceneObject* shine = Child(fill, "Shine", {0.5f, 1}, {0, -6}, {0, 14});
  // Child gives a single anchor point; stretching it over the fill's width makes the strip grow
  // with the bar, 24 narrower than the fill.
  shine->Rect.AnchorMin = {0, 1};
  shine->Rect.AnchorMax = {1, 1};
  shine->Rect.SizeDelta = {-24, 14};
  shine->Rect.Pivot = {0.5f, 1};
  AddImage(shine, Art::RoundedRect(), WithAlpha(White, 0.45f));
  AddLabel(Stretched(frame, "ProgressText"), "", 36, White, /*bold=*/true);

  SceneObject* version = Child(root, "Version", {0, 0}, {40, 40}, {600, 56});
  version->Rect.Pivot = {0, 0};
  AddLabel(version, "", 34, WithAlpha(White, 0.85f), false, TextAlignment::BottomLeft);
  SceneObject* playerId = Child(root, "PlayerId", {1, 0}, {-40, 40}, {600, 56});
  playerId->Rect.Pivot = {1, 0};
  AddLabel(playerId, "", 34, WithAlpha(White, 0.85f), false, TextAlignment::BottomRight);

  // The intro splash on top: a full-screen backdrop with the big logo.
  SceneObject* logoScreen = Stretched(root, "LogoScreen");
  AddImage(logoScreen, nullptr, Color(0.93f, 0.97f, 1, 1), /*raycastTarget=*/true);
  SceneObject* logo = Child(logoScreen, "Logo", {0.5f, 0.5f}, {0, 60}, {560, 560});
  AddImage(logo, Art::Skin("VidhouseLogo", Art::HouseLogo()), White)->PreserveAspect = true;

  // No handles are set here. Until LoadingScreen::Initialize binds them, captions are dropped and
  // AnimateLogo only logs an error.
  auto* screen = root->AddComponent<LoadingScreen>();
  return screen;
}

AlertsCanvas* BuildAlertsCanvas(SceneObject* parent) {
  SceneObject* root = OverlayCanvas(parent, "AlertsCanvas", AlertsSortingOrder);

  SceneObject* bg = Stretched(root, "BG");
  // Dims the game and takes the taps, so nothing beneath this canvas can be pressed while a pop-up
  // is up.
  Engine::Image* bgImage = AddImage(bg, nullptr, WithAlpha(Palette::Shade, 0.62f), /*raycastTarget=*/true);

  SceneObject* header = nullptr;
  SceneObject* popUp = Card(root, "PopUp", {920, 860}, Palette::Blue, &header);
  Engine::TextLabel* title = AddLabel(Stretched(header, "Title", 0), "", 68, White, /*bold=*/true);
  // Leaves 30 at the left and right and 10 above and below, so of the 888 by 150 header the title
  // gets 828 by 130.
  title->GetSceneObject()->Rect.SizeDelta = {-60, -20};

  SceneObject* subtextObject = Child(popUp, "Subtext", {0.5f, 0.5f}, {0, 40}, {800, 420});
  Engine::TextLabel* subtext = AddLabel(subtextObject, "", 46, Palette::Ink);
  subtext->LineSpacing = 0.15f;

  SceneObject* row = Child(popUp, "Buttons", {0.5f, 0}, {0, 70}, {860, 150});
  row->Rect.Pivot = {0.5f, 0};
  auto* layout = row->AddComponent<Engine::HorizontalLayoutGroup>();
  layout->ChildAlignment = Engine::LayoutAlignment::MiddleCenter;
  layout->Spacing = 40;
  SceneObject* buttonObject = Child(row, "Button", {0.5f, 0.5f}, {0, 0}, {380, 150});
  Orrindale::OrrButton* button = AddButton(buttonObject, Art::Skin("GreenButton", Art::ButtonFace()), Palette::Green, "", 56,
                                     "ButtonText");
  SceneObject* button2Object = Child(row, "Button2", {0.5f, 0.5f}, {0, 0}, {380, 150});
  Orrindale::OrrButton* button2 = AddButton(button2Object, Art::Skin("BlueButton", Art::ButtonFace()), Palette::Grey, "",
                                      56, "Button2Text");

  auto* alerts = root->AddComponent<AlertsCanvas>();
  alerts->BG = bgImage;
  alerts->PopUp = popUp;
  alerts->Title = title;
  alerts->Subtext = subtext;
  alerts->Button = button;
  // AddButton creates the label under the name given to it, so the two names must stay the same.
  alerts->ButtonText = buttonObject->FindChild("ButtonText")->GetComponent<Engine::TextLabel>();
  alerts->Button2 = button2;
  alerts->Button2Text = button2Object->FindChild("Button2Text")->GetComponent<Engine::TextLabel>();
  // Only the backdrop and the card are switched off; the root stays active, so the component on it
  // stays alive while nothing shows.
  bg->SetActive(false);
  popUp->SetActive(false);
  return alerts;
}

ToastText* BuildToastText(SceneObject* parent) {
  SceneObject* root = OverlayCanvas(parent, "ToastText", ToastSortingOrder);
  SceneObject* area = SceneObject::Create("ToastArea", root);
  area->Rect.AnchorMin = {0, 1};
  area->Rect.AnchorMax = {1, 1};
  area->Rect.Pivot = {0.5f, 1};
  area->Rect.AnchoredPosition = {0, -150};
  area->Rect.SizeDelta = {0, 190};

  // Rests off screen to the left until the first toast slides it in.
  SceneObject* container = SceneObject::Create("ToastContainer", area);
  // Placed exactly one area width to the left: in an area 1000 wide it spans -1000 to 0, which is
  // just out of view on any screen width.
  container->Rect.AnchorMin = {-1, 0};
  container->Rect.AnchorMax = {0, 1};
  container->Rect.SizeDelta = {0, 0};
  SceneObject* banner = Stretched(container, "Banner");
  banner->Rect.SizeDelta = {-80, 0};
  AddShadow(banner, 24, 10);
  AddImage(Stretched(banner, "Face"), Art::Skin("ToastBanner", Art::RoundedRect()), White, /*raycastTarget=*/false);

  SceneObject* iconBack = Child(banner, "IconBack", {0, 0.5f}, {105, 0}, {150, 150});
  AddImage(iconBack, Art::Circle(), Palette::SkyLight);
  SceneObject* iconObject = Child(iconBack, "ToastIcon", {0.5f, 0.5f}, {0, 0}, {110, 110});
  Engine::Image* icon = AddImage(iconObject, nullptr, White);
  icon->PreserveAspect = true;

  SceneObject* titleObject = SceneObject::Create("ToastTitle", banner);
  titleObject->Rect.AnchorMin = {0, 0.5f};
  titleObject->Rect.AnchorMax = {1, 1};
  // The icon disc is 150 wide around x = 105 and ends at 180, so texts starting at 205 keep a gap
  // of 25. The title sits at the bottom of the upper half and the description at the top of the
  // lower, so they meet near the middle.
  titleObject->Rect.SetOffsetMin({205, 0});
  titleObject->Rect.SetOffsetMax({-40, -24});
  Engine::TextLabel* title = AddLabel(titleObject, "", 50, Palette::Ink, true, TextAlignment::BottomLeft);
  SceneObject* descriptionObject = SceneObject::Create("ToastDescription", banner);
  descriptionObject->Rect.AnchorMin = {0, 0};
  descriptionObject->Rect.AnchorMax = {1, 0.5f};
  descriptionObject->Rect.SetOffsetMin({205, 20});
  descriptionObject->Rect.SetOffsetMax({-40, -4});
  Engine::TextLabel* description = AddLabel(descriptionObject, "", 38, Palette::Ink, false, TextAlignment::TopLeft);

  auto* toast = root->AddComponent<ToastText>();
  toast->ToastContainer = container;
  toast->ToastIcon = icon;
  toast->ToastTitle = title;
  toast->ToastDescription = description;
  return toast;
}

FullScreenFade* BuildFullScreenFade(SceneObject* parent) {
  SceneObject* root = OverlayCanvas(parent, "FullScreenFade", FullScreenFadeSortingOrder);
  SceneObject* cover = Stretched(root, "Cover");
  // Only dims: taps go through.
  Engine::Image* image = AddImage(cover, nullptr, Color(0, 0, 0, 0), /*raycastTarget=*/false);
  auto* fade = root->AddComponent<FullScreenFade>();
  fade->Cover = image;
  return fade;
}

SystemOverlays BuildSystemOverlays(SceneObject* root) {
  SystemOverlays overlays;
  // The order here does not decide which overlay is on top; the sorting order passed to
  // OverlayCanvas does.
  overlays.Fade = BuildFullScreenFade(root);
  overlays.Toast = BuildToastText(root);
  overlays.Loading = BuildLoadingScreen(root);
  overlays.Alerts = BuildAlertsCanvas(root);
  return overlays;
}

WindowManager* BuildWindowLayer(SceneObject* worldCanvas) {
  SceneObject* layer = Stretched(worldCanvas, "Windows");
  // First child of the layer, so windows added later lie above it and get their taps first.
  SceneObject* blockerObject = Stretched(layer, "Blocker");
  // Alpha starts at 0, and a null fallback leaves a plain colour without a sprite. The image still
  // takes taps, which the button on the same object needs.
  Engine::Image* blocker =
      AddImage(blockerObject, Art::Skin("DimPixel", nullptr), WithAlpha(Palette::Shade, 0), /*raycastTarget=*/true);
  // A tap on the dimmed background: no press feel, no click sound.
  auto* blockerButton = blockerObject->AddComponent<Orrindale::OrrButton>();
  blockerButton->Transition = Engine::SelectionTransition::None;
  blockerButton->ShrinkAmount = 0;
  blockerButton->DarkenAmount = 0;
  blockerButton->PlaySound = false;
  auto* manager = layer->AddComponent<WindowManager>();
  manager->Blocker = blocker;
  manager->BlockerButton = blockerButton;
  return manager;
}

DataSyncError* BuildDataSyncError(SceneObject* windowLayer) {
  SceneObject* root = Stretched(windowLayer, "DataSyncError");
  root->AddComponent<Engine::CanvasGroup>();
  SceneObject* header = nullptr;
  SceneObject* card = Card(root, "Window", {860, 700}, Palette::Red, &header);
  AddLabel(Stretched(header, "Title", 10), "Sync Error", 64, White, /*bold=*/true);
  AddLabel(Child(card, "Text", {0.5f, 0.5f}, {0, 40}, {760, 300}),
           "Your progress could not be synced with our servers.", 46, Palette::Ink);
  // The name is what UiRef looks for to bind OkayButton. Placed by its centre, the 150-high button
  // spans 70 to 220 above the card's bottom, the same gap of 70 as under the alerts' row.
  SceneObject* okay = Child(card, "OkayButton", {0.5f, 0}, {0, 145}, {380, 150});
  AddButton(okay, Art::Skin("GreenButton", Art::ButtonFace()), Palette::Green, "Okay", 56);
  return root->AddComponent<DataSyncError>();
}

}  // namespace Scripts::UI
