/*
 * Queues notice requests and plays them through one shared container. Update tries the queue each
 * frame, and CurrentlyDisplaying holds the next entry back until the running sequence completes or
 * is killed.
 */
#include "screens/overlays/toast_text.h"

#include "engine/tween/tween.h"
#include "engine/tween/tween_shortcuts.h"

namespace Scripts {

void ToastText::Awake() {
  Singleton::Awake();
  EnableUpdate();
}

void ToastText::QueueToastText(std::string_view title, std::string_view description, Engine::SpritePtr icon) {
  ToastQueue.push_back(ToastQueueee{std::string(title), std::string(description), std::move(icon)});
}

void ToastText::Update(float) { ShowNext(); }

void ToastText::ShowNext() {
  if (ToastQueue.empty() || CurrentlyDisplaying) return;
  ToastQueueee next = std::move(ToastQueue.front());
  ToastQueue.pop_front();
  if (Engine::Image* icon = ToastIcon.Get()) icon->SetSprite(next.Icon);
  if (Engine::TextLabel* title = ToastTitle.Get()) title->SetText(next.Title);
  if (Engine::TextLabel* description = ToastDescription.Get()) description->SetText(next.Description);
  CurrentlyDisplaying = true;

  Engine::SceneObject* container = ToastContainer.Get();
  // The entry is already off the queue here, so it is dropped; clearing the flag lets the next
  // Update go on.
  if (!container) {
    CurrentlyDisplaying = false;
    return;
  }
  using Engine::TweenTo::AnchorMax;
  using Engine::TweenTo::AnchorMin;
  Engine::Sequence seq = Engine::Tweens::NewSequence();
  seq.Append(AnchorMax(container, {1, 1}, SlideSeconds));
  // Join runs beside the Append before it, so both anchors move together and the container keeps
  // its width. A whole toast takes 0.3 + 3 + 0.3 = 3.6 s.
  seq.Join(AnchorMin(container, {0, 0}, SlideSeconds));
  seq.AppendInterval(HoldSeconds);
  seq.Append(AnchorMax(container, {0, 1}, SlideSeconds));
  seq.Join(AnchorMin(container, {-1, 0}, SlideSeconds));
  Engine::Handle<ToastText> self(this);
  seq.OnComplete([self] {
    if (self) self->CurrentlyDisplaying = false;
  });
  // A toast cut short (its container destroyed) must not block the queue.
  seq.OnKill([self] {
    if (self) self->CurrentlyDisplaying = false;
  });
  seq.SetTarget(container);
}

}  // namespace Scripts
