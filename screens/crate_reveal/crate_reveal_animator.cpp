/*
 * Drives one skeleton through entrance, closed idle and opening, in the order ShowCrate,
 * QueueClosedIdle, OpenCrate. ShowCrate records in animated_ whether the skeleton loaded, and the
 * later calls leave the skeleton alone when it did not.
 */
#include "screens/crate_reveal/crate_reveal_animator.h"

#include "core/definitions/crate_definition.h"

namespace Scripts::CrateReveal {

// Both flags are cleared before the first early return, so a failed load keeps nothing from the
// previous crate. animated_ turns true only once the event handler is attached.
bool CrateRevealAnimator::ShowCrate(const AssetDefinitions::CrateDefinition& def) {
  DidExplode = false;
  animated_ = false;
  Engine::SkeletonGraphic* graphic = CrateAnimation.Get();
  if (!graphic || def.Skeleton.empty()) return false;
  graphic->SkeletonDataName = def.Skeleton;
  graphic->InitialSkinName = def.SkinName;
  graphic->StartingAnimation = EnterAnimation;
  graphic->StartingLoop = false;
  if (!graphic->Initialize()) return false;
  Engine::Skeletal::AnimationState* state = graphic->GetAnimationState();
  if (!state) return false;
  // Replacing the handler (rather than adding one) keeps exactly one attached.
  state->Event = [self = Engine::Handle<CrateRevealAnimator>(this)](Engine::Skeletal::TrackEntry&,
                                                                  const Engine::Skeletal::EventKey&,
                                                                  std::string_view name) {
    if (name == "explosion")
      if (CrateRevealAnimator* a = self.Get()) a->DidExplode = true;
  };
  animated_ = true;
  return true;
}

void CrateRevealAnimator::QueueClosedIdle() {
  if (!animated_) return;
  // Added to the track, not set, so the entrance plays out before the loop starts.
  if (auto* state = CrateAnimation->GetAnimationState()) state->AddAnimation(0, IdleClosedAnimation, true, 0);
}

void CrateRevealAnimator::OpenCrate() {
  if (!animated_ || !CrateAnimation) {
    DidExplode = true;  // nothing to burst: go straight on to the cards
    return;
  }
  // Set, not added: the idle loops and would not end by itself.
  if (auto* state = CrateAnimation->GetAnimationState()) state->SetAnimation(0, OpenAnimation, false);
}

std::string CrateRevealAnimator::CurrentAnimation() const {
  if (!animated_ || !CrateAnimation) return {};
  auto* state = const_cast<Engine::SkeletonGraphic*>(CrateAnimation.Get())->GetAnimationState();
  auto* entry = state ? state->GetCurrent(0) : nullptr;
  return entry ? entry->Name() : std::string();
}

}  // namespace Scripts::CrateReveal
