#pragma once
// SpriteSprayer: shows an amount flowing into a counter. A handful of copies
// of an icon burst out around a start point, fly to a target, shrink and fade
// there; each icon reports its arrival and the whole spray reports its end.
// Icons are pooled under the sprayer's own canvas and reused by every spray.
//
// A world load clears every spray: their icons' animations are killed (so no
// late arrival runs into the next world) and their finish actions run, so a
// caller waiting for the end is never left hanging. Arrivals only animate:
// what a spray shows has already been deposited by whoever started it.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "engine/ui/sprite.h"
#include "toolkit/event.h"
#include "toolkit/singleton.h"

namespace Scripts {

class SpriteSprayer : public Orrindale::Singleton<SpriteSprayer> {
  VH_COMPONENT(SpriteSprayer, Orrindale::Singleton<SpriteSprayer>)

 public:
  using ObjectHandle = Engine::Handle<Engine::SceneObject>;

  ObjectHandle DynamicCanvas;
  // One icon: an object with an image.
  ObjectHandle SprayableSpriteTemplate;
  int MaxSprites = 30;
  float MinInitialDelay = 0, MaxInitialDelay = 0.15f;
  float SprayCircleRange = 140;
  float MinSprayCircleTime = 0.25f, MaxSprayCircleTime = 0.4f;
  float MinTargetMoveTime = 0.45f, MaxTargetMoveTime = 0.7f;
  float ShrinkTime = 0.15f;
  float FadeTime = 0.1f;
  float StartFadePercentage = 0.9f;
  float StartShrinkPercentage = 0.85f;
  std::vector<Engine::Ease> RandomEases{Engine::Ease::InQuad, Engine::Ease::InCirc, Engine::Ease::InCubic,
                                        Engine::Ease::InQuint, Engine::Ease::InQuart};
  VH_FIELDS(SpriteSprayer, DynamicCanvas, SprayableSpriteTemplate, MaxSprites, MinInitialDelay, MaxInitialDelay,
            SprayCircleRange, MinSprayCircleTime, MaxSprayCircleTime, MinTargetMoveTime, MaxTargetMoveTime,
            ShrinkTime, FadeTime, StartFadePercentage, StartShrinkPercentage)

  void Awake() override;
  void OnDestroy() override;

  // Prepares the pool and clears every spray at each world load.
  void Initialize();
  // min(amount, MaxSprites) icons from `from` to `to` (world points of the
  // sprayer's canvas). `onSpriteArrive` runs once per icon at `to`;
  // `onFinish` once every icon of this spray has finished.
  void Spray(Engine::SpritePtr sprite, int amount, Engine::Vector2 from, Engine::Vector2 to,
             std::function<void()> onSpriteArrive = {}, std::function<void()> onFinish = {});
  // Ends every spray at once: icons back to the pool, animations killed,
  // finish actions run.
  void Clear();

  size_t SpraysInFlight() const;
  size_t IconsInFlight() const;

  void Update(float dt) override;

 private:
  struct Spray_ {
    uint64_t Id = 0;
    std::vector<ObjectHandle> Icons;
    std::vector<Engine::Sequence> Sequences;
    bool OneArrived = false;
    std::function<void()> OnFinish;
  };
  static bool AllDone(const Spray_& spray);
  void Release(Spray_& spray, bool kill);
  Spray_* Find(uint64_t id);

  // Finish actions may start sprays, so they run only once this list is settled.
  std::vector<Spray_> sprays_;
  std::vector<std::function<void()>> finishing_;  // reused each frame
  bool initialized_ = false;
  Orrindale::ListenerToken worldLoaded_{};
  // Arrivals find their spray by id: a cleared or finished spray's id is never reused.
  uint64_t lastId_ = 0;
};

}  // namespace Scripts
