/*
 * Plays the presentation of a level rise and runs the caller's action once it ends. DoAnimation
 * resets the widgets and starts the Part1 animation; its named events, or a timed routine when no
 * animation plays, reach HandleEvent, which reveals the widgets and at GoWhite starts
 * FlashAndWait. That routine waits for the tap and calls Finish. The window has to be shown before
 * DoAnimation is called. Each presentation takes a new run_ number, and the routines compare
 * theirs after waiting, so one left from an earlier presentation stops.
 */
#include "screens/prestige/level_up_screen.h"

#include <cmath>

#include "core/prestige.h"
#include "engine/core/log.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/sprite.h"
#include "screens/overlays/overlay_art.h"
#include "screens/prestige/prestige_screens.h"
#include "screens/ui/widget_factory.h"
#include "screens/window_manager.h"
#include "toolkit/orr_format.h"

namespace Scripts::UI {
namespace {

// When the screen's animation fires its events ("Part1"); the screen without
// its animation data keeps the same beats.
constexpr float kSubNumberAppearAt = 0.3f;
constexpr float kEnterVidlingAt = 0.8f;
constexpr float kGoWhiteAt = 2.6f;
// The screen's animation is drawn this much larger than its units.
constexpr float kStageScale = 1.5f;

void Transparent(Engine::Graphic* g) {
  if (g) g->SetAlpha(0);
}

// The setup pose comes before the new animation because bones the new one has no keys for would
// keep the pose of the last.
void Restart(Engine::SkeletonGraphic* g, std::string_view animation, bool loop) {
  if (!g) return;
  if (!g->IsValid()) g->Initialize();
  Engine::Skeletal::AnimationState* state = g->GetAnimationState();
  Engine::Skeletal::Skeleton* skeleton = g->GetSkeleton();
  if (!state || !skeleton) return;
  state->ClearTracks();
  skeleton->SetToSetupPose();
  state->SetAnimation(0, animation, loop);
}

}  // namespace

void LevelUpScreen::Initialize() {
  Window::Initialize();
  if (Engine::SkeletonGraphic* animation = Animation.Get()) {
    if (!animation->IsValid()) animation->Initialize();
    if (Engine::Skeletal::AnimationState* state = animation->GetAnimationState()) {
      state->Event = [self = Engine::Handle<LevelUpScreen>(this)](Engine::Skeletal::TrackEntry&,
                                                                 const Engine::Skeletal::EventKey&,
                                                                 std::string_view name) {
        if (LevelUpScreen* screen = self.Get()) screen->HandleEvent(name);
      };
      state->Complete = nullptr;  // the tracks' completion means nothing here
    }
  }
}

void LevelUpScreen::OnDestroy() {
  // A world torn down mid-presentation must not leave the prestige waiting.
  IsOpen = false;  // nothing is left to close
  // Does nothing if the presentation already ended, since Finish gives OnDone up when it runs.
  Finish();
  Window::OnDestroy();
}

// Maps the counter's height to a count by linear interpolation. With a range of -300 to 300 and
// counts 100 to 200, y = 0 gives 150 and y = 450 is held at 200. An empty range gives the new
// count. Doubles keep next - previous from overflowing int32_t.
double LevelUpScreen::CounterValue(float y, float minY, float maxY, int32_t previous, int32_t next) {
  const double range = static_cast<double>(maxY) - static_cast<double>(minY);
  if (range == 0 || !std::isfinite(range)) return next;
  double f = (static_cast<double>(y) - minY) / range;
  if (!(f >= 0)) f = 0;  // below the range, or not a number
  if (f > 1) f = 1;
  return f * (static_cast<double>(next) - previous) + previous;
}

void LevelUpScreen::DoAnimation(int32_t previousTotalSubs, int32_t newTotalSubs, std::function<void()> onDone) {
  PreviousTotalSubs = previousTotalSubs;
  NewTotalSubs = newTotalSubs;
  OnDone = std::move(onDone);
  const uint64_t run = ++run_;
  for (auto* label : {LevelUpText.Get(), SubCount.Get(), VidlingName.Get(), Level.Get(), TapToContinue.Get()})
    Transparent(label);
  Transparent(FullScreenFade.Get());
  Transparent(Vidling.Get());
  backgroundClicked = false;
  whiteFlash_ = false;
  waitingForTap_ = false;
  // Differs from any count of zero or more, so CountUp writes the text on its first pass.
  shownCount_ = -1;

  const Prestige* prestige = Prestige::Instance();
  // The level shown is one above the prestige: CurrentPrestige 4 reads 5, and without a Prestige
  // it reads 1.
  if (Level) Level->SetText(std::to_string((prestige ? prestige->CurrentPrestige : 0) + 1));
  if (VidlingName) {
    const auto& name = PrestigeScreens::Calls().PlayerDisplayName;
    VidlingName->SetText(PrestigeScreens::NameFormatted(name ? name() : std::string()));
  }
  if (Vidling && PrestigeScreens::Calls().PaintAvatar) {
    if (!Vidling->IsValid()) Vidling->Initialize();
    PrestigeScreens::Calls().PaintAvatar(Vidling.Get());
  }
  if (SubCount) SubCount->SetText(Orrindale::Orr::FormatAmount(previousTotalSubs));

  Engine::SkeletonGraphic* animation = Animation.Get();
  Restart(animation, "Part1", false);
  // The pose is applied at once so that FollowCounter below places the counter from the start of
  // Part1.
  if (animation) animation->ApplyPose();
  Restart(Vidling.Get(), "LevelUpStart", false);
  // -2 means not looked up yet; any other negative index means the skeleton lacks the bone.
  counterBoneIndex_ = -2;
  FollowCounter();

  if (!GetSceneObject()->ActiveInHierarchy()) {
    // Nothing can run on a closed screen; the step still ends.
    Engine::Log::Warning("The level-up screen was not shown; its step ends at once");
    Finish();
    return;
  }
  StartRoutine(CountUp(run));
  // Only without a playing track, as the animation would otherwise send the same events a second
  // time.
  if (!animation || !animation->IsValid() || !animation->GetAnimationState() ||
      !animation->GetAnimationState()->GetCurrent(0))
    StartRoutine(EventsWithoutAnimation(run));
}

// Moves the label's parent to the bone's height. Scale turns skeleton units into layout units: a
// bone at 200 with a scale of 1.5 puts the counter at 300, the top of the range Build sets.
void LevelUpScreen::FollowCounter() {
  Engine::SceneObject* parent = SubCount ? SubCount->GetSceneObject()->Parent() : nullptr;
  Engine::SkeletonGraphic* animation = Animation.Get();
  if (!parent || !animation || !animation->GetSkeleton()) return;
  if (counterBoneIndex_ == -2) counterBoneIndex_ = animation->GetSkeleton()->Data().FindBone(CounterBone);
  if (counterBoneIndex_ < 0) return;
  const auto& bone = animation->GetSkeleton()->Bones()[static_cast<size_t>(counterBoneIndex_)];
  parent->Rect.AnchoredPosition.y = bone.Y * animation->Scale;
}

// Derives the number from the counter's position in each frame, not from a clock, so count and
// animation stay together.
Engine::Routine LevelUpScreen::CountUp(uint64_t run) {
  while (IsOpen && run == run_) {
    Engine::SceneObject* parent = SubCount ? SubCount->GetSceneObject()->Parent() : nullptr;
    if (parent) {
      FollowCounter();
      // Rounded down, so a rising count shows its final number only when the counter reaches the
      // top of the range.
      const double value = std::floor(
          CounterValue(parent->Rect.AnchoredPosition.y, SubCounterMinY, SubCounterMaxY, PreviousTotalSubs, NewTotalSubs));
      if (value != shownCount_) {  // the same text is not laid out again
        shownCount_ = value;
        SubCount->SetText(Orrindale::Orr::FormatAmount(value));
      }
    }
    co_await Engine::Wait::NextFrame();
  }
}

Engine::Routine LevelUpScreen::EventsWithoutAnimation(uint64_t run) {
  co_await Engine::Wait::Seconds(kSubNumberAppearAt);
  if (run == run_) HandleEvent("SubNumberAppear");
  // The constants count from the start, so each wait is a difference: 0.3 s, then 0.5 s, then 1.8
  // s.
  co_await Engine::Wait::Seconds(kEnterVidlingAt - kSubNumberAppearAt);
  if (run == run_) HandleEvent("EnterVidling");
  co_await Engine::Wait::Seconds(kGoWhiteAt - kEnterVidlingAt);
  if (run == run_) HandleEvent("GoWhite");
}

void LevelUpScreen::HandleEvent(std::string_view name) {
  if (name == "SubNumberAppear") {
    if (SubCount) SubCount->SetAlpha(1);
  } else if (name == "EnterVidling") {
    if (Vidling) Engine::TweenTo::Fade(Vidling.Get(), 1, 0.5f);
    if (VidlingName) Engine::TweenTo::Fade(VidlingName.Get(), 1, 0.5f);
    if (Level) Level->SetAlpha(1);
  } else if (name == "GoWhite") {
    // A repeated GoWhite must not start a second FlashAndWait beside the first.
    if (whiteFlash_ || !GetSceneObject()->ActiveInHierarchy()) return;
    whiteFlash_ = true;
    StartRoutine(FlashAndWait(run_));
  }
}

Engine::Routine LevelUpScreen::FlashAndWait(uint64_t run) {
  Engine::Image* fade = FullScreenFade.Get();
  if (fade) {
    // An earlier presentation ends with this image black, and DoAnimation clears only its alpha.
    fade->SetColor(Engine::Color(1, 1, 1, 0));
    co_await Engine::TweenTo::Fade(fade, 1, 0.3f);
  }
  if (run != run_) co_return;
  // The switch to Part2 and to the avatar's loop happens while the screen is fully white, which
  // hides the jump.
  if (Engine::SkeletonGraphic* animation = Animation.Get(); animation && animation->GetAnimationState())
    animation->GetAnimationState()->SetAnimation(0, "Part2", true);
  Restart(Vidling.Get(), "LevelUpLoop", true);
  if (SubCount) SubCount->SetAlpha(0);
  co_await Engine::Wait::Seconds(0.4);
  if (run != run_) co_return;
  // Not awaited, so the title fades in while the white fades out. Without a fade image the plain 2
  // s wait keeps the timing.
  if (LevelUpText) Engine::TweenTo::Fade(LevelUpText.Get(), 1, 2);
  if (fade) co_await Engine::TweenTo::Fade(fade, 0, 2);
  else co_await Engine::Wait::Seconds(2);
  if (run != run_) co_return;
  if (TapToContinue) co_await Engine::TweenTo::Fade(TapToContinue.Get(), 1, 0.5f);
  if (run != run_) co_return;
  // A tap made earlier in the presentation counts: it ends the wait at once.
  waitingForTap_ = true;
  co_await Engine::Wait::Until([this] { return backgroundClicked; });
  waitingForTap_ = false;
  if (run != run_) co_return;
  if (fade) {
    fade->SetColor(Engine::Color(0, 0, 0, 0));
    co_await Engine::TweenTo::Fade(fade, 1, 0.2f);
  }
  if (run != run_) co_return;
  // Cleared before Finish, whose action may start another presentation that owns the flag from
  // then on.
  whiteFlash_ = false;
  Finish();
}

void LevelUpScreen::Finish() {
  // Taken before it runs: the action closes this window and may start another presentation.
  auto done = std::move(OnDone);
  // A moved-from std::function may still hold something; the explicit null keeps OnDestroy from
  // running the action again and lets TestShow see that nothing is running.
  OnDone = nullptr;
  if (done) done();
}

void LevelUpScreen::TestShow() {
  // A running presentation (a prestige's) is left alone.
  if (IsOpen || OnDone) return;
  // Shown first, because DoAnimation ends at once on an inactive object.
  Show(true);
  DoAnimation(0, 100, [self = Engine::Handle<LevelUpScreen>(this)] {
    if (LevelUpScreen* screen = self.Get()) screen->Hide();
  });
}

LevelUpScreen* LevelUpScreen::Build(Engine::SceneObject* windowLayer) {
  using namespace WidgetFactory;
  namespace Palette = OverlayArt::Palette;
  using Engine::Color;
  Engine::SceneObject* root = Stretched(windowLayer, "LevelUpScreen");
  root->AddComponent<Engine::CanvasGroup>();
  // The backdrop takes no taps: they go to the blocker below, which reports them.
  AddImage(Stretched(root, "Backdrop"), OverlayArt::VerticalGradient(Color(0.33f, 0.16f, 0.62f, 1), Palette::Shade),
           Color::White());
  auto* screen = root->AddComponent<LevelUpScreen>();
  screen->TweenInType = WindowTweenIns::FadeIn;
  screen->TweenOutType = WindowTweenOuts::FadeOut;
  screen->OpenSound = "window_open";

  Engine::SceneObject* stage = Child(root, "Stage", {0.5f, 0.5f}, {0, 60}, {1080, 1080});
  auto* animation = stage->AddComponent<Engine::SkeletonGraphic>();
  animation->SkeletonDataName = "level_up_screen";
  animation->StartingLoop = false;
  animation->RaycastTarget = false;
  animation->Scale = kStageScale;
  screen->Animation = animation;
  // The counter rides the animation's counter bone, 200 units either side of the stage's centre.
  screen->SubCounterMinY = -200 * kStageScale;
  screen->SubCounterMaxY = 200 * kStageScale;

  // The level sits on the animation's star.
  screen->Level =
      AddLabel(Child(stage, "Level", {0.5f, 0.5f}, {0, 300 * kStageScale}, {300, 200}), "1", 130, Palette::Ink, true);

  // The label gets a holder of its own because FollowCounter moves the label's parent; directly on
  // the stage, it would move the whole stage.
  Engine::SceneObject* counter = Child(stage, "SubCounter", {0.5f, 0.5f}, {0, 0}, {700, 130});
  screen->SubCount = AddLabel(Stretched(counter, "SubCount"), "0", 96, Color::White(), true);

  Engine::SceneObject* avatar = Child(root, "Vidling", {0.5f, 0.5f}, {0, -520}, {420, 520});
  auto* vidling = avatar->AddComponent<Engine::SkeletonGraphic>();
  vidling->SkeletonDataName = "avatar";
  vidling->Scale = 2.2f;
  vidling->RaycastTarget = false;
  // With the pivot at the bottom edge, -520 is where the avatar stands, not its middle.
  avatar->Rect.Pivot = {0.5f, 0};
  screen->Vidling = vidling;
  screen->VidlingName =
      AddLabel(Child(root, "VidlingName", {0.5f, 0.5f}, {0, -610}, {900, 110}), "", 64, Color::White(), true);

  screen->LevelUpText =
      AddLabel(Child(root, "LevelUpText", {0.5f, 1}, {0, -260}, {1000, 200}), "LEVEL UP!", 140, Palette::GoldLight, true);
  screen->TapToContinue =
      AddLabel(Child(root, "TapToContinue", {0.5f, 0}, {0, 180}, {900, 100}), "Tap to continue", 56, Color::White());

  screen->FullScreenFade = AddImage(Stretched(root, "FullScreenFade"), Engine::SpriteLibrary::FindSprite("WhitePixel"),
                                    Color(1, 1, 1, 0));
  // The fade image spans the screen even at alpha 0 and would take the taps meant for the blocker.
  for (Engine::Graphic* g : std::initializer_list<Engine::Graphic*>{
           screen->Level.Get(), screen->SubCount.Get(), screen->VidlingName.Get(), screen->LevelUpText.Get(),
           screen->TapToContinue.Get(), screen->FullScreenFade.Get()})
    g->RaycastTarget = false;
  return screen;
}

}  // namespace Scripts::UI
