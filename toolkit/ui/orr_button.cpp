/*
 * Adds press feedback, idle effects and an awaitable click to the engine's button. Update starts
 * or stops the pulse and sheen according to whether the button can be pressed, while the pointer
 * handlers change scale and colour directly and pause the object's tweens meanwhile. Clicks reach
 * waiting routines only through TimeLastPressed, which WaitForPress polls once a frame.
 */
#include "toolkit/ui/orr_button.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/image.h"

namespace Scripts::Orrindale {

using Engine::Vector3;

Engine::Image* OrrButton::OwnImage() const { return GetComponent<Engine::Image>(); }

void OrrButton::Awake() {
  Engine::Button::Awake();
  // Taken before any pulse starts, as the scale that StopEffects returns to.
  OriginalScale = GetSceneObject()->Rect.LocalScale;
}

void OrrButton::Update(float dt) {
  Engine::Button::Update(dt);
  Engine::SceneObject* o = GetSceneObject();
  const bool canPress = IsInteractable();
  if (PulseWhenActive && canPress) {
    // Update runs every frame, so a new pulse starts only when none is active. From a scale of 1
    // it swings to 1.2 and back without end.
    if (!PulseTween.IsActive()) {
      PulseTween = Engine::TweenTo::Scale(o, OriginalScale + Vector3{0.2f, 0.2f, 0.2f}, 0.75f);
      PulseTween.SetEase(Engine::Ease::InOutSine).SetLoops(-1, Engine::LoopType::Yoyo);
    }
  } else if (SheenWhenActive && canPress) {
    ISheenService& sheens = ISheenService::Current();
    // Zero means no sheen is held. Until the service exists this is tried again on each update.
    if (Sheen == 0 && sheens.Exists())
      Sheen = sheens.AddSheen(OwnImage(), SheenOverrideDefaultConfig ? &SheenConfig : nullptr);
  } else {
    StopEffects();
  }
}

void OrrButton::StopEffects() {
  // The scale is restored only after a live pulse. This method runs on every update of a button
  // without effects, and an unconditional reset would undo the shrink of a held button.
  if (PulseTween.IsActive()) {
    PulseTween.Kill(false);  // stopped where it is, not completed
    GetSceneObject()->Rect.LocalScale = OriginalScale;
  }
  PulseTween = {};
  if (Sheen != 0) {
    ISheenService::Current().RemoveSheen(Sheen);
    Sheen = 0;
  }
}

void OrrButton::OnDestroy() {
  if (PulseTween.IsActive()) PulseTween.Kill(false);
  if (Sheen != 0) ISheenService::Current().RemoveSheen(Sheen);
  Sheen = 0;
}

void OrrButton::OnPointerDown(Engine::PointerEventData& e) {
  if (!IsInteractable() || !IsActiveAndEnabled()) return;
  Engine::Button::OnPointerDown(e);
  // A repeated press must not get further, or the darkened colour would be saved as the original.
  if (IsDown) return;
  IsDown = true;
  Engine::SceneObject* o = GetSceneObject();
  // A running pulse would otherwise overwrite the pressed scale.
  Engine::Tweens::Pause(o);
  if (ShrinkAmount > 0) {
    const float s = 1 - ShrinkAmount;
    o->Rect.LocalScale = {s, s, s};
  }
  if (Engine::Image* image = OwnImage()) {
    OriginalImageColour = image->Colour;
    const Engine::Color c = image->Colour;
    // With the default 0.3, a channel of 0.8 drops to 0.5; alpha is kept.
    image->Colour = {c.r - DarkenAmount, c.g - DarkenAmount, c.b - DarkenAmount, c.a};
  }
}

void OrrButton::OnPointerUp(Engine::PointerEventData& e) {
  if (!IsInteractable() || !IsActiveAndEnabled()) return;
  Engine::Button::OnPointerUp(e);
  if (!IsDown) return;
  IsDown = false;
  Engine::SceneObject* o = GetSceneObject();
  Engine::Tweens::Pause(o);
  if (ShrinkAmount > 0) o->Rect.LocalScale = {1, 1, 1};
  Engine::Tweens::Play(o);
  if (Engine::Image* image = OwnImage()) image->Colour = OriginalImageColour;
}

void OrrButton::OnPointerClick(Engine::PointerEventData& e) {
  TimeLastPressed = static_cast<float>(Engine::Time::TimeSinceStart());
  if (PlaySound && IsInteractable()) IButtonSound::Current().PlayOneShot(OnPressSound);
  Engine::Button::OnPointerClick(e);
}

void OrrButton::SetSprites(Engine::SpritePtr normal, Engine::SpritePtr pressed) {
  if (Engine::Image* image = OwnImage()) image->SourceSprite = std::move(normal);
  SpriteStates.PressedSprite = std::move(pressed);
}

// The routine holds a handle instead of this, so it can notice that the button is gone.
Engine::Routine OrrButton::WaitForPress() { return WaitForPress(Engine::Handle<OrrButton>(this)); }

Engine::Routine OrrButton::WaitForPress(Engine::Handle<OrrButton> button) {
  if (!button) {
    Engine::Log::Error("WaitForPress() called on null button.");
    co_return;
  }
  // Clicks made before the wait began do not count; only a later time ends it.
  const float start = button->TimeLastPressed;
  while (true) {
    co_await Engine::Wait::NextFrame();
    // The button may have been destroyed while the routine was suspended, so the handle is tested
    // before each use.
    if (!button) {
      Engine::Log::Error("WaitForPress() called on null button.");
      co_return;
    }
    if (button->TimeLastPressed > start) co_return;
  }
}

}  // namespace Scripts::Orrindale
