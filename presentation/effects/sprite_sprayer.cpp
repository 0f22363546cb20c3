/*
 * Flies pooled icons from one point to another and reports when they get there. Spray builds one
 * tween sequence per icon, Update polls the sprays and retires those whose sequences have all
 * ended, and Clear cuts everything short. Caller actions may start new sprays, so both Update and
 * Clear settle the spray list before running finish actions. Sprays are known by id, because their
 * places in the list shift.
 */
#include "presentation/effects/sprite_sprayer.h"

#include <algorithm>

#include "core/worlds.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_math.h"
#include "toolkit/action_extensions.h"
#include "toolkit/object_pool.h"

namespace Scripts {

namespace {

constexpr int kPreparedIcons = 30;

Engine::Ease PickEase(const std::vector<Engine::Ease>& eases) {
  if (eases.empty()) return Engine::Ease::Linear;
  return eases[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(eases.size())))];
}

void RunFinish(std::function<void()>& onFinish) {
  if (!onFinish) return;
  // The action is moved out and the slot emptied before the call, so it can run only once even if
  // it leads back here.
  std::function<void()> finish = std::move(onFinish);
  onFinish = nullptr;
  finish();
}

}  // namespace

void SpriteSprayer::Awake() {
  Singleton::Awake();
  EnableUpdate();
}

void SpriteSprayer::OnDestroy() {
  if (Worlds* worlds = Worlds::Instance()) worlds->WorldLoaded -= worldLoaded_;
  Singleton::OnDestroy();
}

void SpriteSprayer::Initialize() {
  // A second run would add another listener and overwrite the token of the first, which OnDestroy
  // could then no longer remove.
  if (initialized_) return;
  initialized_ = true;
  if (auto* pool = Orrindale::ObjectPool::Instance(); pool && SprayableSpriteTemplate)
    pool->PreparePool(SprayableSpriteTemplate, kPreparedIcons, DynamicCanvas);
  else
    Engine::Log::Error("The sprayer has no pool or no icon template; sprays will show nothing");
  if (Worlds* worlds = Worlds::Instance()) {
    // Captures a handle rather than a bare pointer, so a call after the sprayer is gone finds
    // nothing.
    worldLoaded_ = worlds->WorldLoaded += [self = Engine::Handle<SpriteSprayer>(this)] {
      if (SpriteSprayer* sprayer = self.Get()) sprayer->Clear();
    };
  }
}

size_t SpriteSprayer::SpraysInFlight() const {
  size_t count = 0;
  for (const Spray_& spray : sprays_) count += spray.Icons.empty() ? 0 : 1;
  return count;
}

size_t SpriteSprayer::IconsInFlight() const {
  size_t count = 0;
  for (const Spray_& spray : sprays_) count += spray.Icons.size();
  return count;
}

void SpriteSprayer::Spray(Engine::SpritePtr sprite, int amount, Engine::Vector2 from, Engine::Vector2 to,
                          std::function<void()> onSpriteArrive, std::function<void()> onFinish) {
  auto* pool = Orrindale::ObjectPool::Instance();
  amount = std::min(amount, MaxSprites);
  // In this case onFinish runs inside the call, before Spray returns, and onSpriteArrive does not
  // run.
  if (amount < 1 || !pool || !SprayableSpriteTemplate) {
    // Nothing to fly: the caller still hears the end.
    if (onFinish) onFinish();
    return;
  }

  Spray_& spray = sprays_.emplace_back();
  spray.Id = ++lastId_;
  spray.OnFinish = std::move(onFinish);
  pool->GetMany(SprayableSpriteTemplate, amount, spray.Icons);
  // Every icon gets a copy of this action. It keeps the id and not a pointer, since adding or
  // erasing a spray moves the elements of sprays_.
  auto arrive = [self = Engine::Handle<SpriteSprayer>(this), id = spray.Id, onArrive = std::move(onSpriteArrive)] {
    SpriteSprayer* sprayer = self.Get();
    if (!sprayer || !sprayer->Find(id)) return;  // cleared meanwhile
    if (onArrive) onArrive();
    // Looked up again: the arrival action may have started a spray, which moves the list.
    if (Spray_* arrived = sprayer->Find(id)) arrived->OneArrived = true;
  };

  for (const ObjectHandle& handle : spray.Icons) {
    Engine::SceneObject* icon = handle.Get();
    if (!icon) continue;
    const Engine::Vector2 r = Engine::Random::InsideUnitCircle();
    const float burst = Engine::Random::Range(MinSprayCircleTime, MaxSprayCircleTime);
    const Engine::Ease easeX = PickEase(RandomEases);
    const Engine::Ease easeY = PickEase(RandomEases);
    const float flight = Engine::Random::Range(MinTargetMoveTime, MaxTargetMoveTime);
    const float delay = Engine::Random::Range(MinInitialDelay, MaxInitialDelay);

    Engine::Image* image = icon->GetComponent<Engine::Image>();
    if (image) {
      image->SetSprite(sprite);
      image->SetAlpha(0);
    }
    // No scale and no alpha keep the icon unseen during its start delay.
    icon->Rect.LocalScale = Engine::Vector3{0, 0, 1};
    Engine::RectMath::SetWorldPosition(*icon, Engine::Vector3{from.x, from.y, 0});

    Engine::Sequence sequence = Engine::Tweens::NewSequence();
    sequence.AppendInterval(delay);
    // A fade of zero length: the icon becomes visible at the moment its delay is over.
    if (image) sequence.Append(Engine::TweenTo::Fade(image, 1, 0));
    // The random point lies within a unit circle, so SprayCircleRange is the largest distance of
    // the burst: (0.5, 0) with a range of 140 ends 70 units to the right.
    const Engine::Vector2 burstEnd = from + r * SprayCircleRange;
    sequence.Append(Engine::TweenTo::Move(icon, Engine::Vector3{burstEnd.x, burstEnd.y, 0}, burst));
    sequence.Join(Engine::TweenTo::Scale(icon, 1.f, burst).SetEase(Engine::Ease::OutBack));
    // X and Y are separate tweens with separately drawn eases, which bends the path whenever the
    // two differ. The joined tweens run alongside this one.
    sequence.Append(Engine::TweenTo::MoveX(icon, to.x, flight).SetEase(easeX));
    Engine::Tween moveY = Engine::TweenTo::MoveY(icon, to.y, flight).SetEase(easeY);
    // The arrival hangs on the Y tween alone so that it fires once per icon; X takes the same
    // time.
    moveY.OnComplete(arrive);
    sequence.Join(moveY);
    // With a flight of 0.6 seconds and the default settings, shrinking runs from 0.51 to 0.66 and
    // fading from 0.54 to 0.64. The sequence therefore outlasts the arrival, which is why Update
    // waits for sequences and not for arrivals alone.
    sequence.Join(Engine::TweenTo::Scale(icon, 0.f, ShrinkTime).SetDelay(flight * StartShrinkPercentage));
    if (image) sequence.Join(Engine::TweenTo::Fade(image, 0, FadeTime).SetDelay(flight * StartFadePercentage));
    sequence.SetTarget(icon);
    spray.Sequences.push_back(sequence);
    // Activated last, once position, scale and alpha are set, so a reused icon does not flash up
    // where it ended before.
    icon->SetActive(true);
  }
}

bool SpriteSprayer::AllDone(const Spray_& spray) {
  // A sequence that is no longer active counts as done, so one killed elsewhere does not hold up
  // its spray.
  for (const Engine::Sequence& sequence : spray.Sequences)
    if (sequence.IsActive() && !sequence.IsComplete()) return false;
  return true;
}

void SpriteSprayer::Release(Spray_& spray, bool kill) {
  // Sequences must be killed before the icons go back, or a running one would keep moving an icon
  // that another spray has taken from the pool.
  if (kill)
    for (Engine::Sequence& sequence : spray.Sequences)
      if (sequence.IsActive()) sequence.Kill();
  spray.Sequences.clear();
  if (auto* pool = Orrindale::ObjectPool::Instance()) pool->ReturnAll(spray.Icons);
  spray.Icons.clear();
}

SpriteSprayer::Spray_* SpriteSprayer::Find(uint64_t id) {
  for (Spray_& spray : sprays_)
    if (spray.Id == id) return &spray;
  return nullptr;
}

void SpriteSprayer::Update(float /*dt*/) {
  for (size_t i = 0; i < sprays_.size();) {
    Spray_& spray = sprays_[i];
    if (!spray.OneArrived || !AllDone(spray)) {
      ++i;
      continue;
    }
    // Icons return to the pool before the finish action runs, so a spray started by that action
    // can use them. The index is not advanced, because the erase moves the next spray into this
    // place.
    Release(spray, /*kill=*/false);
    finishing_.push_back(std::move(spray.OnFinish));
    sprays_.erase(sprays_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // A finish may start a spray (it joins the list and flies from the next frame).
  for (size_t i = 0; i < finishing_.size(); ++i) RunFinish(finishing_[i]);
  finishing_.clear();
}

void SpriteSprayer::Clear() {
  // Once the list is moved out, a late arrival no longer finds its id, and sprays started by
  // finish actions land in the fresh list. All icons are released before the first action runs.
  std::vector<Spray_> cleared = std::move(sprays_);
  // The standard leaves the contents of a moved-from vector open, so it is emptied explicitly.
  sprays_.clear();
  for (Spray_& spray : cleared) Release(spray, /*kill=*/true);
  // Sprays that the finish actions start are new ones and run as usual.
  for (Spray_& spray : cleared) RunFinish(spray.OnFinish);
}

}  // namespace Scripts
