/*
 * Tosses a set of image copies along random arcs, fades them and hides them again. The copies are
 * made once and reused; StartAnimation draws a new arc for each and resets the clock, and Update
 * places them from the total time until all have landed. sprites and arcs_ run in parallel, so an
 * index means the same copy in both. Starting again during a toss restarts it.
 */
#include "presentation/effects/sprite_tosser.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/scene.h"

namespace Scripts {

void SpriteTosser::Start() { PrepareCopies(); }

void SpriteTosser::PrepareCopies() {
  // Start and StartAnimation both come here, and whichever is first makes the copies. Later
  // changes to SpriteCount, Parent or the template have no effect.
  if (prepared_) return;
  prepared_ = true;
  Engine::SceneObject* parent = Parent ? Parent.Get() : GetSceneObject();
  sprites.clear();
  for (int i = 0; i < SpriteCount; ++i) {
    Engine::SceneObject* copy = nullptr;
    if (SpriteTemplate) {
      copy = Engine::Scene::Instantiate(*SpriteTemplate, parent);
    } else {
      copy = Engine::SceneObject::Create("Tossed", parent);
      copy->Rect.SizeDelta = {72, 72};
    }
    Engine::Image* image = copy->GetComponent<Engine::Image>();
    if (!image) image = copy->AddComponent<Engine::Image>();
    // Flying copies must not catch presses meant for the UI beneath them.
    image->RaycastTarget = false;
    image->PreserveAspect = true;
    if (Sprite) image->SetSprite(Sprite);
    sprites.emplace_back(image);
    copy->SetActive(false);
  }
  arcs_.assign(sprites.size(), Arc{});
}

void SpriteTosser::StartAnimation() {
  PrepareCopies();
  // Stopped first, so that an empty set of copies leaves Update idle.
  running_ = false;
  numSprites_ = 0;
  if (sprites.empty()) return;
  time_ = 0;
  for (size_t i = 0; i < sprites.size(); ++i) {
    Arc& arc = arcs_[i];
    arc.Start = Engine::Random::Range(0.f, MaxStartDelay);
    arc.FadeStart = Engine::Random::Range(MinFadeStartTime, MaxFadeStartTime);
    const float distance = Engine::Random::Range(0.f, MaxXDistance);
    const float side = Engine::Random::Value() > 0.5f ? 1.f : -1.f;
    arc.X = distance * side;
    arc.Height = Engine::Random::Range(MinJumpHeight, MaxJumpHeight);
    // Sorting the two bounds lets them be set in either order; the direction of the turn is drawn
    // separately below.
    const float angle = Engine::Random::Range(std::min(MinRandomRotationAmount, MaxRandomRotationAmount),
                                              std::max(MinRandomRotationAmount, MaxRandomRotationAmount));
    const float turn = Engine::Random::Value() > 0.5f ? 1.f : -1.f;
    arc.Landed = false;
    Engine::Image* image = sprites[i].Get();
    if (!image) continue;
    Engine::SceneObject* copy = image->GetSceneObject();
    copy->SetActive(true);
    copy->Rect.AnchoredPosition = {0, 0};
    copy->Rect.LocalEulerAngles = {0, 0, angle * turn};
    Engine::Color c = image->GetColor();
    c.a = 0;
    image->SetColor(c);
  }
  // Counts copies whose image is gone as well. Update lands those by time like the others, so a
  // lost copy cannot keep the toss running.
  numSprites_ = static_cast<int>(sprites.size());
  running_ = true;
}

void SpriteTosser::Place(size_t i, float t) {
  Engine::Image* image = sprites[i].Get();
  if (!image) return;
  const Arc& arc = arcs_[i];
  Engine::SceneObject* copy = image->GetSceneObject();
  const float duration = std::max(JumpDuration, 1e-4f);
  // With Start 0.2, a JumpDuration of 1 and t 0.7, p is 0.5. For X 100, EndYPosition -200 and
  // Height 150 the copy is then at x 50 and y -100 + 150 * 4 * 0.25 = 50. The lift is 0 at both
  // ends of the jump.
  const float p = std::clamp((t - arc.Start) / duration, 0.f, 1.f);
  // A jump: straight to the landing point, lifted by a parabola of the jump height.
  copy->Rect.AnchoredPosition = {arc.X * p, EndYPosition * p + arc.Height * 4 * p * (1 - p)};
  float alpha = t < arc.Start ? 0.f : 1.f;
  // The fade is timed from the start of the toss, so a copy can fade before it jumps.
  if (t >= arc.FadeStart) alpha = FadeTime > 0 ? std::max(0.f, 1 - (t - arc.FadeStart) / FadeTime) : 0.f;
  // Overrides the fade, so a copy stays unseen until its own jump begins.
  if (t < arc.Start) alpha = 0;
  Engine::Color c = image->GetColor();
  if (c.a != alpha) {
    c.a = alpha;
    image->SetColor(c);
  }
}

void SpriteTosser::Update(float dt) {
  if (!running_) return;
  time_ += dt;
  for (size_t i = 0; i < arcs_.size(); ++i) {
    Place(i, time_);
    // Landed makes each copy count down just once, though the time test stays true on every later
    // frame.
    if (!arcs_[i].Landed && time_ >= arcs_[i].Start + JumpDuration) {
      arcs_[i].Landed = true;
      --numSprites_;
    }
  }
  // The toss ends with the last landing, and copies still fading at that point are hidden too.
  if (numSprites_ > 0) return;
  running_ = false;
  for (auto& image : sprites)
    if (image) image->GetSceneObject()->SetActive(false);
}

}  // namespace Scripts
