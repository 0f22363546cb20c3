/*
 * Keeps one shared window up by counting holds and numbering its openings. Begin counts a hold and
 * arms a deadline; the token it returns gives the hold back through Released, which hides the
 * window once the count reaches zero. OnHide clears the count and advances opening_, so a token
 * from an earlier opening no longer matches.
 */
#include "screens/crate_reveal/purchase_blocker.h"

#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_shortcuts.h"
#include "screens/window_manager.h"

namespace Scripts::UI {

void PurchaseBlocker::HoldToken::Release() {
  // An explicit release is followed by the destructor's own, and the flag makes the pair count
  // once.
  if (released_) return;
  released_ = true;
  if (PurchaseBlocker* b = blocker_.Get()) b->Released(opening_);
}

PurchaseBlocker::Hold PurchaseBlocker::Begin() {
  WindowManager* manager = WindowManager::Instance();
  PurchaseBlocker* blocker = manager ? manager->GetWindow<PurchaseBlocker>() : nullptr;
  if (!blocker) {
    Engine::Log::Warning("No purchase blocker in this world: the purchase waits uncovered");
    return std::make_shared<HoldToken>(Engine::Handle<PurchaseBlocker>(), 0);
  }
  // Closing: end the close now (its OnHide spends the old holds), then open again.
  if (blocker->IsOpen && blocker->Hiding) Engine::Tweens::Complete(blocker->GetSceneObject());
  // Counted only after the forced close above, because OnHide would reset the count to zero and
  // lose this hold.
  ++blocker->holds_;
  if (!blocker->IsOpen) blocker->Show(true);
  // Each new hold makes the earlier deadlines stale, so the wait is measured from the newest hold.
  const int generation = ++blocker->generation_;
  if (blocker->GetSceneObject()->ActiveInHierarchy()) blocker->StartRoutine(blocker->Deadline(generation));
  return std::make_shared<HoldToken>(Engine::Handle<PurchaseBlocker>(blocker), blocker->opening_);
}

void PurchaseBlocker::Released(int opening) {
  if (opening != opening_) return;  // its opening already closed
  if (holds_ > 0) --holds_;
  if (holds_ == 0 && IsOpen) Hide();
}

Engine::Routine PurchaseBlocker::Deadline(int generation) {
  co_await Engine::Wait::RealSeconds(MaxWaitSeconds);
  if (generation != generation_ || !IsOpen) co_return;
  Engine::Log::Error("A purchase kept the blocker up too long: closing it");
  holds_ = 0;
  Hide();
}

void PurchaseBlocker::Initialize() {
  Window::Initialize();
  OnShow += [self = Engine::Handle<PurchaseBlocker>(this)] {
    PurchaseBlocker* b = self.Get();
    if (!b) return;
    if (Engine::Image* icon = b->LoadingIcon.Get()) {
      Engine::SceneObject* o = icon->GetSceneObject();
      // Stops a spin left from before, so two never turn the icon together.
      Engine::Tweens::Kill(o);
      o->Rect.LocalEulerAngles = {0, 0, 0};
      Engine::TweenTo::SpinForever(o, 180, 1);
    }
    b->StartRoutine(b->TextRoutine());
  };
  OnHide += [self = Engine::Handle<PurchaseBlocker>(this)] {
    PurchaseBlocker* b = self.Get();
    if (!b) return;
    if (Engine::Image* icon = b->LoadingIcon.Get()) Engine::Tweens::Kill(icon->GetSceneObject());
    b->StopAllRoutines();
    // Whatever holds are still out belong to the opening that just closed.
    b->holds_ = 0;
    ++b->opening_;
  };
}

Engine::Routine PurchaseBlocker::TextRoutine() {
  for (;;) {
    std::string text = "Purchasing";
    // Four steps of half a second, from no dots to three, then over again.
    for (int dots = 0; dots < 4; ++dots) {
      if (dots > 0) text += '.';
      if (PurchasingText) PurchasingText->SetText(text);
      co_await Engine::Wait::Seconds(0.5);
    }
  }
}

}  // namespace Scripts::UI
