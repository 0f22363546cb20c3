/*
 * Shows a run's views draining away while icons fly across and add up to the subscribers gained.
 * DoAnimation starts the Count routine, which launches the batches through SprayBatch, and each
 * landing comes back through IconArrived to raise the number. SubCounterBatches holds the
 * arithmetic for both sides. A run number is passed to the routine and the spray callbacks, so
 * leftovers of an earlier presentation change nothing. The step ends in Finish, reached after the
 * player's tap, on an inactive screen or when the screen is destroyed.
 */
#include "screens/prestige/sub_counter_screen.h"

#include <cmath>

#include "core/economy.h"
#include "core/game_definitions.h"
#include "core/prestige.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_math.h"
#include "presentation/effects/sprite_sprayer.h"
#include "screens/overlays/overlay_art.h"
#include "screens/prestige/prestige_screens.h"
#include "screens/ui/widget_factory.h"
#include "screens/window_manager.h"
#include "toolkit/orr_format.h"

namespace Scripts::UI {
namespace {

constexpr Engine::Vector3 kPunch{0.1f, 0.1f, 0.1f};
constexpr float kPunchSeconds = 0.05f;

// The centre in world space, where a spray starts or ends. A missing point gives the origin, so
// the spray can still run.
Engine::Vector2 CentreOf(const Engine::Handle<Engine::SceneObject>& point) {
  Engine::SceneObject* o = point.Get();
  return o ? Engine::RectMath::WorldBounds(*o).Center() : Engine::Vector2{0, 0};
}

void ScaleOne(Engine::Component* c) {
  if (c) c->GetSceneObject()->Rect.LocalScale = {1, 1, 1};
}

// Null when the definitions, the currency or its icon is missing. Count accepts that for the views
// but keeps the built-in sprite for the subscribers.
Engine::SpritePtr CurrencyIcon(const std::string& code) {
  const GameDefinitions* definitions = GameDefinitions::Instance();
  auto currency = definitions ? definitions->GetCurrencyDefinition(code) : nullptr;
  return currency ? currency->Icon : nullptr;
}

}  // namespace

// Only the gain is spread over the batches: 35 to 200 shares out 165. The cast comes before the
// subtraction, so the difference is taken in double and cannot overflow int32_t.
SubCounterBatches::SubCounterBatches(int32_t previousTotalSubs, int32_t newTotalSubs, double views)
    : viewsPerBatch_(views / Batches),
      subsPerBatch_((static_cast<double>(newTotalSubs) - previousTotalSubs) / Batches),
      remainingViews_(views) {}

double SubCounterBatches::TakeBatch() {
  remainingViews_ -= viewsPerBatch_;
  // Repeated subtraction of a fraction may not land exactly on zero, so a remainder below 10
  // becomes 0. A run of 9 views therefore shows 0 after the first batch, and later batches stay
  // there.
  if (remainingViews_ < 10) remainingViews_ = 0;
  return remainingViews_;
}

// The running sum keeps its fraction and only the returned value is rounded. At 0.4 subscribers
// per icon the first three landings show 0, 1 and 1, where rounding each share would never leave
// 0.
double SubCounterBatches::Arrive() {
  countedSubs_ += SubsPerIcon();
  return std::nearbyint(countedSubs_);  // the default rounding: to nearest, halves to even
}

void SubCounterScreen::Initialize() { Window::Initialize(); }

void SubCounterScreen::OnDestroy() {
  // A world torn down mid-count must not leave the prestige waiting.
  IsOpen = false;
  Finish();
  Window::OnDestroy();
}

void SubCounterScreen::DoAnimation(int32_t previousTotalSubs, int32_t newTotalSubs, double views,
                                   std::function<void()> onDone) {
  onDone_ = std::move(onDone);
  // The new number makes callbacks and routines of an earlier run return early, which is why the
  // spray count and punch flags can be reset here.
  const uint64_t run = ++run_;
  activeSprays_ = 0;
  punchingSubs_ = punchingViews_ = false;
  waitingForTap_ = false;
  // A finished run leaves these three enlarged to 1.2, so they go back to normal size.
  for (Engine::Component* c : std::initializer_list<Engine::Component*>{SubIcon.Get(), SubText.Get(), SubsAwarded.Get()})
    ScaleOne(c);
  if (SubsAwarded) SubsAwarded->SetText(SubMessageBeforeEnd);
  if (TapToContinue) TapToContinue->SetAlpha(0);
  if (!GetSceneObject()->ActiveInHierarchy()) {
    Engine::Log::Warning("The subscriber counter was not shown; its step ends at once");
    Finish();
    return;
  }
  StartRoutine(Count(run, previousTotalSubs, newTotalSubs, views));
}

// The counting timeline. Each wait is a point where a newer run may have begun, so the run number
// is compared again before the routine goes on.
Engine::Routine SubCounterScreen::Count(uint64_t run, int32_t previous, int32_t next, double views) {
  // Set before the first batch, because SprayBatch takes its flying sprite from this icon.
  if (ViewIcon) ViewIcon->SetSprite(CurrencyIcon(Economy::ActiveWorldCurrency()));
  if (SubIcon) {
    if (auto icon = CurrencyIcon(Prestige::SubscriberCurrency)) SubIcon->SetSprite(icon);
  }
  // Has to be filled before the first spray, since IconArrived ignores landings while there are no
  // batches.
  batches_.emplace(previous, next, views);
  if (ViewText) ViewText->SetText(Orrindale::Orr::FormatAmount(views));
  if (SubText) SubText->SetText(Orrindale::Orr::FormatAmount(0));
  co_await Engine::Wait::Seconds(0.2);

  for (int left = SubCounterBatches::Batches; left > 0;) {
    if (run != run_) co_return;
    SprayBatch(run);
    const double remaining = batches_->TakeBatch();
    if (ViewText) ViewText->SetText(Orrindale::Orr::FormatAmount(remaining));
    PunchViews();
    --left;
    // The pause shrinks as batches go out, so the sprays speed up: 0.1 seconds with 5 left and
    // none after the last.
    co_await Engine::Wait::Seconds(0.02 * left);
  }

  // A spray ends when its icons land or a world load clears it; the limit is
  // for whatever else might keep one from reporting.
  sprayDeadline_ = Engine::Time::TimeSinceStart() + SprayWaitLimit;
  co_await Engine::Wait::Until([this] { return activeSprays_ <= 0 || Engine::Time::TimeSinceStart() >= sprayDeadline_; });
  if (run != run_) co_return;
  if (activeSprays_ > 0) {
    Engine::Log::Warning("The subscriber counter stopped waiting for its sprays");
    activeSprays_ = 0;
  }
  co_await Engine::Wait::Seconds(0.3);
  if (run != run_) co_return;

  for (Engine::Component* c : std::initializer_list<Engine::Component*>{SubIcon.Get(), SubText.Get(), SubsAwarded.Get()}) {
    if (!c) continue;
    // Ending a running punch lets its settle step put the scale back to 1, so the growth to 1.2
    // starts from the normal size.
    Engine::Tweens::Kill(c->GetSceneObject());
    Engine::TweenTo::Scale(c->GetSceneObject(), 1.2f, 0.1f).SetEase(Engine::Ease::OutBack);
  }
  co_await Engine::Wait::Seconds(0.05);
  if (run != run_) co_return;

  // The icons counted the gain up from 0, and now the label switches to the new total: after 35 to
  // 200 it goes from 165 to 200. The message changes with it.
  if (SubText) SubText->SetText(Orrindale::Orr::FormatAmount(next));
  if (SubsAwarded) SubsAwarded->SetText(SubMessageAtEnd);
  if (TapToContinue) Engine::TweenTo::Fade(TapToContinue.Get(), 1, 0.2f);
  // Taps during the count do not close the screen: only one after the total shows.
  backgroundClicked = false;
  waitingForTap_ = true;
  co_await Engine::Wait::Until([this] { return backgroundClicked; });
  waitingForTap_ = false;
  if (run != run_) co_return;
  // Hidden before the callback runs. In the other order, a callback that opened this screen again
  // would have it closed at once.
  Hide();
  Finish();
}

// Launches one batch and arranges for its icons to be counted whether or not they all land. Both
// callbacks share the landed count and hold a handle, as a spray may outlast the screen.
void SubCounterScreen::SprayBatch(uint64_t run) {
  SpriteSprayer* sprayer = SpriteSprayer::Instance();
  Engine::SpritePtr icon = ViewIcon ? ViewIcon->SourceSprite : nullptr;
  if (!sprayer) {
    // Nothing flies: the batch's icons land at once.
    for (int i = 0; i < SubCounterBatches::IconsPerBatch; ++i) IconArrived(run);
    return;
  }
  // Icons of a spray that a world load clears still count when it reports its end.
  auto landed = std::make_shared<int>(0);
  Engine::Handle<SubCounterScreen> self(this);
  // Raised before the call, so a spray that reported its end immediately would still balance.
  ++activeSprays_;
  sprayer->Spray(
      icon, SubCounterBatches::IconsPerBatch, CentreOf(ViewLerpPosition), CentreOf(SubLerpPosition),
      [self, run, landed] {
        ++*landed;
        if (SubCounterScreen* screen = self.Get()) screen->IconArrived(run);
      },
      [self, run, landed] {
        SubCounterScreen* screen = self.Get();
        // An older run must not lower the count, which DoAnimation has reset for the new one.
        if (!screen || screen->run_ != run) return;
        // Makes up for icons that never reported: if 3 had landed, the rest of the batch is added
        // here.
        for (; *landed < SubCounterBatches::IconsPerBatch; ++*landed) screen->IconArrived(run);
        --screen->activeSprays_;
      });
}

void SubCounterScreen::IconArrived(uint64_t run) {
  if (run != run_ || !batches_) return;
  const double shown = batches_->Arrive();
  if (SubText) SubText->SetText(Orrindale::Orr::FormatAmount(shown));
  PunchSubs();
}

// Icons can land faster than a punch lasts, so landings during one are skipped and the scales do
// not pile up.
void SubCounterScreen::PunchSubs() {
  if (punchingSubs_) return;
  punchingSubs_ = true;
  if (SubText) Engine::TweenTo::PunchScale(SubText->GetSceneObject(), kPunch, kPunchSeconds, 10, 1);
  Engine::Handle<SubCounterScreen> self(this);
  // Attached to both completion and kill so that the flag clears either way. Running twice does no
  // harm, because it only sets fixed values.
  auto settle = [self] {
    SubCounterScreen* screen = self.Get();
    if (!screen) return;
    screen->punchingSubs_ = false;
    ScaleOne(screen->SubText.Get());
    ScaleOne(screen->SubIcon.Get());
  };
  if (SubIcon)
    Engine::TweenTo::PunchScale(SubIcon->GetSceneObject(), kPunch, kPunchSeconds, 10, 1).OnComplete(settle).OnKill(settle);
  else
    settle();
}

// The counterpart for the views side. Here the text's tween carries the settle step, not the
// icon's.
void SubCounterScreen::PunchViews() {
  if (punchingViews_) return;
  punchingViews_ = true;
  if (ViewIcon) Engine::TweenTo::PunchScale(ViewIcon->GetSceneObject(), kPunch, kPunchSeconds, 10, 1);
  Engine::Handle<SubCounterScreen> self(this);
  auto settle = [self] {
    SubCounterScreen* screen = self.Get();
    if (!screen) return;
    screen->punchingViews_ = false;
    ScaleOne(screen->ViewIcon.Get());
    ScaleOne(screen->ViewText.Get());
  };
  if (ViewText)
    Engine::TweenTo::PunchScale(ViewText->GetSceneObject(), kPunch, kPunchSeconds, 10, 1).OnComplete(settle).OnKill(settle);
  else
    settle();
}

void SubCounterScreen::Finish() {
  // Taken before it runs: the action may start the next step at once.
  auto done = std::move(onDone_);
  // A moved-from std::function has no guaranteed state, so it is emptied explicitly. A second
  // Finish, such as the one in OnDestroy after a tap, then does nothing.
  onDone_ = nullptr;
  if (done) done();
}

// Plays both steps in sequence with sample totals. It refuses while the screen is open or a
// callback is pending, so it cannot replace a real step's onDone.
void SubCounterScreen::TestShow() {
  if (IsOpen || onDone_) return;
  PrestigeScreens::ShowLevelUp(35, 200, [] { PrestigeScreens::ShowSubCounter(35, 200, 1000000, {}); });
}

SubCounterScreen* SubCounterScreen::Build(Engine::SceneObject* windowLayer) {
  using namespace WidgetFactory;
  namespace Art = OverlayArt;
  namespace Palette = OverlayArt::Palette;
  using Engine::Color;
  Engine::SceneObject* root = Stretched(windowLayer, "SubCounterScreen");
  root->AddComponent<Engine::CanvasGroup>();
  // No part takes taps: they reach the blocker below, which reports them.
  AddImage(Stretched(root, "Backdrop"), Art::VerticalGradient(Color(0.33f, 0.16f, 0.62f, 1), Palette::Shade),
           Color::White());
  auto* screen = root->AddComponent<SubCounterScreen>();
  screen->TweenInType = WindowTweenIns::FadeIn;
  screen->TweenOutType = WindowTweenOuts::FadeOut;

  AddLabel(Child(root, "Title", {0.5f, 1}, {0, -240}, {1000, 160}), "Prestige!", 110, Palette::GoldLight, true);

  Engine::SceneObject* views = Child(root, "Views", {0.5f, 0.5f}, {0, 380}, {860, 300});
  AddImage(Stretched(views, "Panel"), Art::Skin("WindowPanel", Art::RoundedRect()), Color(1, 1, 1, 0.92f));
  Engine::SceneObject* viewIcon = Child(views, "ViewIcon", {0, 0.5f}, {140, 20}, {150, 150});
  screen->ViewIcon = AddImage(viewIcon, nullptr, Color::White());
  screen->ViewIcon->PreserveAspect = true;
  // The icon doubles as the spray's starting point, and the subscriber icon below is its target.
  screen->ViewLerpPosition = viewIcon;
  screen->ViewText = AddLabel(Child(views, "ViewText", {0.5f, 0.5f}, {80, 20}, {560, 150}), "0", 96, Palette::Ink, true);
  AddLabel(Child(views, "ViewsCaption", {0.5f, 0}, {0, 55}, {760, 70}), "Views This Run", 46, Palette::Grey, true)
      ->RaycastTarget = false;

  Engine::SceneObject* subs = Child(root, "Subs", {0.5f, 0.5f}, {0, -120}, {860, 340});
  AddImage(Stretched(subs, "Panel"), Art::Skin("WindowPanel", Art::RoundedRect()), Color(1, 1, 1, 0.92f));
  Engine::SceneObject* subIcon = Child(subs, "SubIcon", {0, 0.5f}, {140, 20}, {170, 170});
  // This sprite stays in place when Count finds no icon in the currency's definition.
  screen->SubIcon = AddImage(subIcon, Engine::SpriteLibrary::FindSprite("Currency_SU"), Color::White());
  screen->SubIcon->PreserveAspect = true;
  screen->SubLerpPosition = subIcon;
  screen->SubText = AddLabel(Child(subs, "SubText", {0.5f, 0.5f}, {80, 20}, {560, 170}), "0", 120, Palette::Purple, true);
  screen->SubsAwarded = AddLabel(Child(subs, "SubsAwarded", {0.5f, 0}, {0, 70}, {760, 80}), screen->SubMessageBeforeEnd,
                                 54, Palette::Ink, true);

  screen->TapToContinue =
      AddLabel(Child(root, "TapToContinue", {0.5f, 0}, {0, 180}, {900, 100}), "Tap to continue", 56, Color::White());
  for (Engine::Graphic* g : std::initializer_list<Engine::Graphic*>{
           screen->ViewIcon.Get(), screen->ViewText.Get(), screen->SubIcon.Get(), screen->SubText.Get(),
           screen->SubsAwarded.Get(), screen->TapToContinue.Get()})
    g->RaycastTarget = false;
  return screen;
}

}  // namespace Scripts::UI
