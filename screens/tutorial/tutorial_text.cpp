/*
 * Runs one tutorial bubble at a time as a routine that places it, types the text, waits for the
 * reading and the step's own condition, then fades it out. Show is the entry: it stops the
 * previous routine and exit, stores the step and starts ShowRoutine, which calls Enter and Leave.
 * Update samples taps into TappedLastFrame, which the routine polls and clears between phases.
 * Initialize has to run before Show, because the bubbles are reached through the Parent handles it
 * fills in.
 */
#include "screens/tutorial/tutorial_text.h"

#include "backend/game_settings.h"
#include "engine/core/time.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/input.h"
#include "toolkit/orr_time.h"
#include "screens/ui/widget_values.h"

namespace Scripts::UI {

namespace {

constexpr float kDudeOffscreenX = 500;

// The callback, when set, wins over the game setting. It is asked again at each call, so its
// answer may change between steps.
bool TextsShown() {
  if (TutorialText::Calls().ShowTutorialTexts) return TutorialText::Calls().ShowTutorialTexts();
  return GameSettings::SettingsOrDefaults().Flag_ShowTutorialText;
}


}  // namespace

void TutorialText::Awake() {
  Singleton::Awake();
  EnableUpdate();
}

void TutorialText::Initialize() {
  // A second run would start another endless pulse on the tap text.
  if (initialized_) return;
  initialized_ = true;
  TextContainer.Parent = TutorialTextContainerSmall;
  FullTextContainer.Parent = TutorialTextContainerLarge;
  if (TapText)
    Engine::TweenTo::Scale(TapText->GetSceneObject(), 1.1f, 0.5f)
        .SetEase(Engine::Ease::InOutCubic)
        .SetLoops(-1, Engine::LoopType::Yoyo);
  // With texts hidden, Show returns before it starts a routine, so TextComplete is raised here for
  // a tutorial that waits on it.
  if (!TextsShown()) TextComplete = true;
}

// Rewritten on each update, so a tap that nobody polls in time is gone.
void TutorialText::Update(float /*dt*/) { TappedLastFrame = Engine::Input::GetMouseButtonDown(0); }

// Putting an empty sequence in place of the killed one is what tells Leave that another step took
// over.
void TutorialText::StopLeaving() {
  if (leaveSequence_.IsActive()) leaveSequence_.Kill();
  leaveSequence_ = Engine::Sequence();
}

void TutorialText::Show(TutorialTextStep step) {
  if (!TextsShown()) return;
  // The previous step's routine and its exit go first, so its leaving can
  // never hide the bubble of this step.
  routine_.Stop();
  StopLeaving();
  // A bubble of the other size from the previous step goes at once.
  const bool large = step.PointsAtText;
  SetActive(large ? TutorialTextContainerSmall : TutorialTextContainerLarge, false);
  if (!large && Overlay) Overlay->GetSceneObject()->SetActive(false);
  // The old routine reads step_ up to its end, so it must be stopped before this overwrite, or it
  // would wait on the new step's conditions.
  step_ = std::move(step);
  routine_ = StartRoutine(ShowRoutine());
}

void TutorialText::Enter(TutorialTextContainer& container, bool large) {
  Engine::SceneObject* root = container.Parent.Get();
  if (!root) return;
  Engine::CanvasGroup* group = container.Group.Get();
  Engine::Sequence sequence = Engine::Tweens::NewSequence();
  if (large) {
    if (Overlay) {
      Overlay->SetAlpha(0);
      Overlay->GetSceneObject()->SetActive(true);
    }
    // The start pose is set before the root becomes active, so the finished layout does not flash
    // up first.
    if (container.Dude) container.Dude->Rect.AnchoredPosition.x = kDudeOffscreenX;
    if (group) group->SetAlpha(0);
    root->SetActive(true);
    if (Overlay) sequence.Append(Engine::TweenTo::Fade(Overlay.Get(), 0.7f, 0.15f));
    if (container.Dude)
      sequence.Join(Engine::TweenTo::AnchorPosX(container.Dude.Get(), 0, 0.35f).SetEase(Engine::Ease::OutBack));
    // Appended rather than joined, so the bubble fades in after the character's slide instead of
    // along with it.
    if (group) sequence.Append(Engine::TweenTo::Fade(group, 1, 0.15f));
  } else {
    root->SetActive(true);
    if (group) {
      group->SetAlpha(0);
      sequence.Append(Engine::TweenTo::Fade(group, 1, 0.25f));
    }
  }
  if (Engine::Image* bubble = container.TextBg.Get()) {
    Engine::SceneObject* bg = bubble->GetSceneObject();
    // A small pop: the background grows from 0.98 to 1.05 and settles at 1.
    bg->Rect.LocalScale = {0.98f, 0.98f, 1};
    sequence.Join(Engine::TweenTo::Scale(bg, 1.05f, 0.1f));
    sequence.Append(Engine::TweenTo::Scale(bg, 1.f, 0.1f));
  }
}

Engine::Routine TutorialText::Leave(bool large) {
  TutorialTextContainer& container = large ? FullTextContainer : TextContainer;
  Engine::CanvasGroup* group = container.Group.Get();
  Engine::Sequence sequence = Engine::Tweens::NewSequence();
  if (group) sequence.Append(Engine::TweenTo::Fade(group, 0, 0.15f));
  else sequence.AppendInterval(0.15f);
  if (large) {
    if (Overlay) sequence.Join(Engine::TweenTo::Fade(Overlay.Get(), 0, 0.15f));
    if (container.Dude)
      sequence.Join(Engine::TweenTo::AnchorPosX(container.Dude.Get(), kDudeOffscreenX, 0.35f).SetEase(Engine::Ease::InBack));
  }
  leaveSequence_ = sequence;
  co_await sequence;
  // Killed by a newer Show: the new step owns the bubble now.
  if (!sequence.IsComplete() && leaveSequence_ != sequence) co_return;
  // Still being the stored sequence means no newer step took over, so hiding the bubble is this
  // routine's job.
  if (leaveSequence_ == sequence) leaveSequence_ = Engine::Sequence();
  if (large && Overlay) Overlay->GetSceneObject()->SetActive(false);
  SetActive(container.Parent, false);
}

Engine::Routine TutorialText::ShowRoutine() {
  // Frame time, like the waits below, so a paused or sped-up game reads the same.
  const double started = Engine::Time::TimeSinceStart();
  const bool large = step_.PointsAtText;
  TutorialTextContainer& container = large ? FullTextContainer : TextContainer;
  // Only the small bubble moves. It copies the anchors and position of a marker object, and
  // INVALID falls through to the bottom marker just as BOTTOM does.
  if (!large && container.Parent) {
    const Engine::Handle<Engine::SceneObject>& anchor = step_.TextLocation == TutorialTextLocation::MIDDLE ? TutorialTextMid
                                                        : step_.TextLocation == TutorialTextLocation::TOP  ? TutorialTextTop
                                                                                                          : TutorialTextBottom;
    if (anchor) {
      container.Parent->Rect.AnchorMin = anchor->Rect.AnchorMin;
      container.Parent->Rect.AnchorMax = anchor->Rect.AnchorMax;
      container.Parent->Rect.AnchoredPosition = anchor->Rect.AnchoredPosition;
    }
  }
  Engine::TextLabel* text = container.Text.Get();
  Engine::TextLabel* ghost = container.GhostText.Get();
  if (!text) co_return;
  text->SetText(step_.Text);
  text->SetMaxVisibleCharacters(0);
  if (ghost) {
    ghost->SetText(step_.Text);
    ghost->SetMaxVisibleCharacters(0);
  }
  // A bubble kept up by the previous step is already active, so it skips the entrance and only its
  // text changes.
  if (container.Parent && !container.Parent->ActiveSelf()) Enter(container, large);
  // A bubble half-way out (the previous step's exit was stopped) comes back fully.
  if (container.Group && container.Group->Alpha < 1 && container.Parent && container.Parent->ActiveSelf() &&
      !Engine::Tweens::IsTweening(container.Group.Get()))
    container.Group->SetAlpha(1);

  co_await Engine::Wait::NextFrame();
  // Drops a tap recorded so far, so the one that brought up this step does not also complete its
  // text.
  TappedLastFrame = false;
  text->SetAlpha(0);
  Engine::TweenTo::Fade(text, 1, 0.5f);
  if (ghost) ghost->SetMaxVisibleCharacters(1);

  const int length = text->VisibleLength();
  int shown = 0;
  // The ghost label runs one character ahead: for a length of 3 the text shows 1, 2, 3 and the
  // ghost 2, 3, 4. A limit of -1 shows the whole text, and an empty text skips the loop.
  while (shown < length) {
    ++shown;
    text->SetMaxVisibleCharacters(shown);
    if (ghost) ghost->SetMaxVisibleCharacters(shown + 1);
    if (TappedLastFrame) {
      text->SetMaxVisibleCharacters(-1);
      co_await Engine::Wait::Seconds(0.1);
      break;
    }
    co_await Engine::Wait::Seconds(0.015);
  }
  text->SetMaxVisibleCharacters(-1);
  if (ghost) ghost->SetMaxVisibleCharacters(-1);

  if (step_.EndsOnTextComplete) {
    // The tap that cut the typing short must not count as having read the text.
    TappedLastFrame = false;
    co_await Engine::Wait::Until([this] { return TappedLastFrame; });
    const double elapsed = Engine::Time::TimeSinceStart() - started;
    // EndData counts from the start of the step: with 3, a tap at 2 seconds waits 1 more, and a
    // tap at 4 goes on at once.
    if (elapsed < step_.EndData) co_await Engine::Wait::Seconds(step_.EndData - elapsed);
  }
  TextComplete = true;
  // A step without a Completed function does not hold here.
  co_await Engine::Wait::Until([this] { return !step_.Completed || step_.Completed(); });
  TextComplete = false;
  // Returning without Leave keeps the bubble active, which the next step's routine relies on to
  // skip Enter.
  if (step_.FollowUpKeepsBubble && step_.FollowUpKeepsBubble()) co_return;
  co_await Leave(large);
}

}  // namespace Scripts::UI
