#pragma once
// CrateRevealAnimator: the crate of the reveal window, a skeleton that
// drops in ("Spawn"), idles closed and bursts open ("Open"); its "explosion"
// event tells the window the cards may come. A crate without a skeleton
// "explodes" at once, so the reveal never waits on it.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/skeleton/skeleton_graphic.h"

namespace Scripts::AssetDefinitions {
struct CrateDefinition;
}

namespace Scripts::CrateReveal {

class CrateRevealAnimator : public Engine::Component {
  VH_COMPONENT(CrateRevealAnimator, Engine::Component)

 public:
  std::string EnterAnimation = "Spawn";
  std::string OpenAnimation = "Open";
  std::string IdleClosedAnimation = "IdleLoop";
  Engine::Handle<Engine::SkeletonGraphic> CrateAnimation;
  bool DidExplode = false;
  VH_FIELDS(CrateRevealAnimator, EnterAnimation, OpenAnimation, IdleClosedAnimation)

  // False when the crate has no skeleton: it then "explodes" at once on open.
  bool ShowCrate(const AssetDefinitions::CrateDefinition& def);
  void QueueClosedIdle();
  void OpenCrate();
  // The current animation on track 0 ("" without a skeleton).
  std::string CurrentAnimation() const;

 private:
  bool animated_ = false;
};

}  // namespace Scripts::CrateReveal
