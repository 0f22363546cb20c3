/*
 * Plays a short scene in which the avatar waves and a line of text turns views into subscribers.
 * StartAnimation resets the window and starts Animate, which owns the timeline and rewrites the
 * line through ImprovementLine on each frame of the count. The BG button is locked at the start
 * and unlocked by Animate's last step, so a tap cannot cut the count short. That tap hides the
 * window and sets Finished.
 */
#include "screens/prestige/prestige_rank_up_window.h"

#include "core/economy.h"
#include "core/game_definitions.h"
#include "core/prestige.h"
#include "engine/core/time.h"
#include "engine/tween/tween_shortcuts.h"
#include "screens/overlays/overlay_art.h"
#include "screens/prestige/prestige_screens.h"
#include "screens/ui/widget_factory.h"
#include "toolkit/orr_format.h"

namespace Scripts::UI {
namespace {

// The inline icon markup of a currency. It is empty when the definitions or the currency are
// missing, and the line then shows the bare amount.
std::string SpriteTag(const std::string& code) {
  GameDefinitions* definitions = GameDefinitions::Instance();
  auto currency = definitions ? definitions->GetCurrencyDefinition(code) : nullptr;
  return currency ? currency->GetSpriteString() : std::string();
}

}  // namespace

void PrestigeRankUpWindow::Initialize() {
  Window::Initialize();
  if (!BG) return;
  BG->OnClick.RemoveAllListeners();
  BG->OnClick.AddListener([self = Engine::Handle<PrestigeRankUpWindow>(this)] {
    PrestigeRankUpWindow* window = self.Get();
    if (!window) return;
    window->Hide();
    window->Finished = true;
  });
}

// f is the share still shown as views: 1000 views and 200 subscribers at f 0.25 give 250 views and
// 150 subscribers. Outside 0 to 1 one of the two amounts would turn negative.
std::string PrestigeRankUpWindow::ImprovementLine(double views, int subs, double f) {
  return SpriteTag(Economy::ActiveWorldCurrency()) + Orrindale::Orr::FormatAmount(views * f) + " <sprite name=Arrow> " +
         SpriteTag(Prestige::SubscriberCurrency) + Orrindale::Orr::FormatAmount((1 - f) * subs);
}

void PrestigeRankUpWindow::StartAnimation(double totalViewsEarned, int totalSubs) {
  Finished = false;
  if (BG) BG->SetInteractable(false);
  if (ImprovementBG) ImprovementBG->GetSceneObject()->SetActive(false);
  if (TapToContinue) TapToContinue->GetSceneObject()->SetActive(false);
  if (!GetSceneObject()->ActiveInHierarchy()) return;
  // A restart ends the earlier routine first, otherwise two counts would write to the same label.
  StopAllRoutines();
  StartRoutine(Animate(totalViewsEarned, totalSubs));
}

Engine::Routine PrestigeRankUpWindow::Animate(double views, int subs) {
  Engine::SkeletonGraphic* avatar = CharacterSkeleton.Get();
  if (avatar && !avatar->IsValid()) avatar->Initialize();
  if (avatar && PrestigeScreens::Calls().PaintAvatar) PrestigeScreens::Calls().PaintAvatar(avatar);
  co_await Engine::Wait::Seconds(1);
  auto* state = avatar ? avatar->GetAnimationState() : nullptr;
  // The wave plays once and the wait is its own length, so the idle loop set on the same track
  // afterwards does not cut it off. Without an avatar or a track entry there is no wait.
  if (Engine::Skeletal::TrackEntry* wave = state ? state->SetAnimation(0, "Wave", false) : nullptr)
    co_await Engine::Wait::Seconds(wave->Duration());
  if (state) state->SetAnimation(0, "IdleLoop", true);
  // Both become transparent while still inactive, so switching them on a frame later does not show
  // them at full opacity before their fades.
  if (ImprovementBG) ImprovementBG->SetAlpha(0);
  if (TapToContinue) TapToContinue->SetAlpha(0);
  co_await Engine::Wait::NextFrame();
  if (ImprovementBG) ImprovementBG->GetSceneObject()->SetActive(true);
  if (TapToContinue) TapToContinue->GetSceneObject()->SetActive(true);
  if (ImprovementText) ImprovementText->SetText(ImprovementLine(views, 0, 1));
  if (ImprovementBG) Engine::TweenTo::Fade(ImprovementBG.Get(), 1, 0.5f);
  co_await Engine::Wait::Seconds(1);
  // Counts five seconds down by frame time: f is 1 on the first pass and 0.4 with 2 seconds left.
  // The loop ends without drawing zero, so the line is written once more below with f 0.
  for (double left = 5; left > 0; left -= Engine::Time::DeltaTime()) {
    if (ImprovementText) ImprovementText->SetText(ImprovementLine(views, subs, left / 5));
    co_await Engine::Wait::NextFrame();
  }
  if (ImprovementText) ImprovementText->SetText(ImprovementLine(views, subs, 0));
  if (TapToContinue) Engine::TweenTo::Fade(TapToContinue.Get(), 1, 0.5f);
  // As long as the prompt's fade, so taps count from the moment it is fully visible.
  co_await Engine::Wait::Seconds(0.5);
  if (BG) BG->SetInteractable(true);
}

void PrestigeRankUpWindow::TestWindow() { Show(true); }

PrestigeRankUpWindow* PrestigeRankUpWindow::Build(Engine::SceneObject* windowLayer) {
  using namespace WidgetFactory;
  namespace Art = OverlayArt;
  namespace Palette = OverlayArt::Palette;
  using Engine::Color;
  Engine::SceneObject* root = Stretched(windowLayer, "PrestigeRankUpWindow");
  root->AddComponent<Engine::CanvasGroup>();
  auto* window = root->AddComponent<PrestigeRankUpWindow>();
  Engine::SceneObject* bg = Stretched(root, "BG");
  window->BG = AddButton(bg, Art::VerticalGradient(Color(0.33f, 0.16f, 0.62f, 1), Palette::Shade), Color::White(), "", 10);
  window->BG->Transition = Engine::SelectionTransition::None;

  Engine::SceneObject* avatar = Child(root, "CharacterSkeleton", {0.5f, 0.5f}, {0, 0}, {420, 520});
  // With the pivot at the bottom centre the avatar's box rises from the middle of the screen,
  // above the improvement panel.
  avatar->Rect.Pivot = {0.5f, 0};
  auto* skeleton = avatar->AddComponent<Engine::SkeletonGraphic>();
  skeleton->SkeletonDataName = "avatar";
  skeleton->Scale = 1.6f;
  // The avatar and the labels ignore raycasts, so a tap on them still reaches the BG button.
  skeleton->RaycastTarget = false;
  window->CharacterSkeleton = skeleton;

  Engine::SceneObject* improvement = Child(root, "ImprovementBG", {0.5f, 0.5f}, {0, -220}, {900, 170});
  window->ImprovementBG = improvement->AddComponent<Engine::CanvasGroup>();
  AddImage(Stretched(improvement, "Panel"), Art::Skin("WindowPanel", Art::RoundedRect()), Color::White());
  window->ImprovementText = AddLabel(Stretched(improvement, "ImprovementText", 20), "", 64, Palette::Ink, true);
  window->ImprovementText->RaycastTarget = false;
  window->TapToContinue =
      AddLabel(Child(root, "TapToContinue", {0.5f, 0}, {0, 180}, {900, 100}), "Tap to continue", 56, Color::White());
  window->TapToContinue->RaycastTarget = false;
  return window;
}

}  // namespace Scripts::UI
