/*
 * Fills and runs the window that offers the next prestige. When the window opens, the OnShow
 * listener calls Fill, which writes the coming level and the reward pack to the card and then sets
 * whether Continue takes taps. A tap on Continue goes through OnContinue, which hands over to
 * Prestige and then reads its state back into the button. Prestige, Worlds, Catalog and Gacha are
 * looked up afresh on each use and may be absent.
 */
#include "screens/prestige/prestige_details_window.h"

#include "core/catalog.h"
#include "core/gacha.h"
#include "core/prestige.h"
#include "core/worlds.h"
#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/sprite.h"
#include "screens/overlays/overlay_art.h"
#include "screens/ui/widget_factory.h"
#include "toolkit/backend_extensions.h"

namespace Scripts::UI {
namespace {

// Puts the value in place of each {0}: "Level {0}" with 2 gives "Level 2". The search resumes
// behind the inserted digits, and a format without {0} comes back unchanged.
std::string WithNumber(std::string text, int value) {
  const std::string number = std::to_string(value);
  for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + number.size()))
    text.replace(at, 3, number);
  return text;
}

}  // namespace

void PrestigeDetailsWindow::Initialize() {
  Window::Initialize();
  // The listeners hold a handle and ask it for the window on each call, so one that outlives the
  // window finds null and does nothing.
  Engine::Handle<PrestigeDetailsWindow> self(this);
  // Old listeners go first, so a second pass here does not stack another Hide on the same button.
  for (auto* button : {&CloseButton, &CancelButton}) {
    if (!*button) continue;
    (*button)->OnClick.RemoveAllListeners();
    (*button)->OnClick.AddListener([self] {
      if (PrestigeDetailsWindow* window = self.Get()) window->Hide();
    });
  }
  if (ContinueButton) {
    ContinueButton->OnClick.RemoveAllListeners();
    ContinueButton->OnClick.AddListener([self] {
      if (PrestigeDetailsWindow* window = self.Get()) window->OnContinue();
    });
  }
  OnShow += [self] {
    if (PrestigeDetailsWindow* window = self.Get()) window->Fill();
  };
}

void PrestigeDetailsWindow::Fill() {
  const Prestige* prestige = Prestige::Instance();
  // The level shown in the game is the prestige count + 1; this one comes after the next prestige.
  const int next = (prestige ? prestige->CurrentPrestige : 0) + 2;
  // With a count of 0, or no Prestige instance, both labels show 2, the value Build starts them
  // with.
  if (LevelText) LevelText->SetText(WithNumber(LevelTextFormat, next));
  if (NewRank) NewRank->SetText(std::to_string(next));

  const Worlds* worlds = Worlds::Instance();
  const Catalog* catalog = Catalog::Instance();
  // Each link is checked before the next is used. A break in the chain gives null, just like a
  // reward the catalog does not hold.
  const Backend::CatalogItem* pack =
      worlds && worlds->WorldPrestigeConfigs && catalog ? catalog->Find(worlds->WorldPrestigeConfigs->PrestigeReward)
                                                        : nullptr;
  if (!pack) {
    // The pack's icon and name stay as they were.
    Engine::Log::Warning("The prestige reward is not in the catalog");
  } else {
    if (PackIcon) {
      const Gacha* gacha = Gacha::Instance();
      // The icon belongs to a crate whose id is derived from the item's image URL. Without a URL
      // the id stays empty, and when no crate is found the icon keeps its last sprite.
      std::optional<std::string> crateId;
      if (pack->ItemImageUrl) crateId = Orrindale::BackendExtensions::CrateId(*pack->ItemImageUrl);
      if (auto crate = gacha ? gacha->GetCrateDefinition(crateId) : nullptr) PackIcon->SetSprite(crate->CrateImage);
    }
    if (PackText) {
      PackText->SetText(pack->DisplayName);
      PackText->SetColor(RareColour);
    }
  }
  // Runs in both cases above, so a missing reward pack does not by itself block Continue.
  RefreshContinue();
}

void PrestigeDetailsWindow::RefreshContinue() {
  if (!ContinueButton) return;
  const Prestige* prestige = Prestige::Instance();
  // The order matters: CanPrestige is asked only when an instance exists and no prestige is
  // running.
  ContinueButton->SetInteractable(prestige && !prestige->PrestigeInProgress && prestige->CanPrestige());
}

// The button goes inert before the prestige starts, so a tap arriving meanwhile stops at the
// Interactable check. Without a Prestige instance it stays inert until RefreshContinue runs again.
void PrestigeDetailsWindow::OnContinue() {
  if (ContinueButton) {
    if (!ContinueButton->Interactable) return;
    ContinueButton->SetInteractable(false);
  }
  Prestige* prestige = Prestige::Instance();
  if (!prestige) return;
  prestige->PrestigeMethod({}, false);
  // A refused prestige leaves the button as the state allows; a started one keeps it inert.
  RefreshContinue();
}

PrestigeDetailsWindow* PrestigeDetailsWindow::Build(Engine::SceneObject* windowLayer) {
  using namespace WidgetFactory;
  namespace Art = OverlayArt;
  namespace Palette = OverlayArt::Palette;
  using Engine::Color;
  Engine::SceneObject* root = Stretched(windowLayer, "PrestigeDetailsWindow");
  root->AddComponent<Engine::CanvasGroup>();
  Engine::SceneObject* card = Child(root, "Window", {0.5f, 0.5f}, {0, 40}, {900, 1180});
  // The panel takes raycasts, so a tap on the card does not fall through to the background, whose
  // click hides the window.
  AddImage(Stretched(card, "Panel"), Art::Skin("WindowPanel", Art::RoundedRect()), Color::White(), true);
  auto* window = root->AddComponent<PrestigeDetailsWindow>();
  window->TweenInType = WindowTweenIns::ScaleIn;
  window->TweenOutType = WindowTweenOuts::ScaleOut;
  window->OpenSound = "window_open";
  window->CloseSound = "window_close";

  AddLabel(Child(card, "Title", {0.5f, 1}, {0, -90}, {760, 110}), "Level Up!", 72, Palette::Purple, true);
  AddLabel(Child(card, "Explain", {0.5f, 1}, {0, -215}, {780, 130}),
           "Trade this run's views for subscribers and start the house again, one level higher.", 40, Palette::Ink);

  Engine::SceneObject* badge = Child(card, "Badge", {0.5f, 1}, {0, -420}, {240, 240});
  AddImage(badge, Art::Circle(), Palette::Gold);
  window->NewRank = AddLabel(Stretched(badge, "NewRank"), "2", 120, Color::White(), true);
  window->LevelText = AddLabel(Child(card, "LevelText", {0.5f, 1}, {0, -600}, {700, 90}), "Level 2", 60, Palette::Ink, true);

  Engine::SceneObject* pack = Child(card, "Pack", {0.5f, 0.5f}, {0, -200}, {760, 260});
  AddImage(pack, Art::Skin("TabPageBackground", Art::RoundedRect()), Color(0.93f, 0.95f, 1, 1));
  // Starts without a sprite, since Fill supplies the crate's image. PreserveAspect keeps that
  // image undistorted in the square.
  window->PackIcon = AddImage(Child(pack, "PackIcon", {0, 0.5f}, {140, 0}, {210, 210}), nullptr, Color::White());
  window->PackIcon->PreserveAspect = true;
  AddLabel(Child(pack, "Reward", {0.5f, 0.5f}, {110, 60}, {480, 60}), "Reward", 38, Palette::Grey, true);
  window->PackText = AddLabel(Child(pack, "PackText", {0.5f, 0.5f}, {110, -20}, {480, 100}), "", 44, window->RareColour, true);

  Engine::SceneObject* go = Child(card, "ContinueButton", {0.5f, 0}, {150, 130}, {380, 140});
  window->ContinueButton = AddButton(go, Art::Skin("GreenButton", Art::ButtonFace()), Palette::Green, "Continue", 54);
  Engine::SceneObject* cancel = Child(card, "CancelButton", {0.5f, 0}, {-250, 130}, {300, 140});
  window->CancelButton = AddButton(cancel, Art::ButtonFace(), Palette::Grey, "Not Yet", 48);

  Engine::SceneObject* close = Child(card, "CloseButton", {1, 1}, {-40, -40}, {110, 110});
  // The image is both the button's graphic and the area that receives the tap, so it has to be a
  // raycast target.
  window->CloseButton = close->AddComponent<Orrindale::OrrButton>();
  window->CloseButton->TargetGraphic =
      AddImage(close, Engine::SpriteLibrary::FindSprite("CloseButton"), Color::White(), /*raycastTarget=*/true);
  window->CloseButton->Transition = Engine::SelectionTransition::None;
  return window;
}

}  // namespace Scripts::UI
