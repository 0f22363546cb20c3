#pragma once
// SkeletonGraphic: a UI graphic that shows an animated skeleton. The skeleton's
// origin sits at the graphic's pivot point, one skeleton unit per local unit
// times `Scale`. It steps its animation state with the scaled frame time (times
// its own TimeScale), then poses and draws the skeleton through the graphic's
// material, so every renderer draws it like any other widget.
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/ui/graphic.h"

namespace Engine {

class SkeletonGraphic : public Graphic {
  VH_COMPONENT(SkeletonGraphic, Graphic)

 public:
  std::string SkeletonDataName;
  std::string InitialSkinName;    // empty: the data's "default" skin only
  std::string StartingAnimation;  // empty: the setup pose
  bool StartingLoop = true;
  float TimeScale = 1;
  float Scale = 1;
  bool Freeze = false;            // stop stepping (the pose stays)
  VH_FIELDS(SkeletonGraphic, SkeletonDataName, InitialSkinName, StartingAnimation, StartingLoop, TimeScale, Scale, Freeze)

  SkeletonGraphic() = default;
  // Copies the settings; the copy builds its own skeleton.
  SkeletonGraphic(const SkeletonGraphic& other);

  // Builds the skeleton and state from SkeletonDataName (or `data` when given).
  // False (logged once by the library) when the data is missing.
  bool Initialize(Skeletal::SkeletonDataPtr data = nullptr);
  bool IsValid() const { return skeleton_ != nullptr; }

  // Null until initialized.
  Skeletal::Skeleton* GetSkeleton() { return skeleton_.get(); }
  Skeletal::AnimationState* GetAnimationState() { return state_.get(); }
  const Skeletal::SkeletonData* GetSkeletonData() const { return skeleton_ ? &skeleton_->Data() : nullptr; }

  // Steps `dt` seconds (the frame update calls it; tests may too) and poses the skeleton.
  void Step(float dt);
  // Poses the skeleton for the state as it stands, without advancing time.
  void ApplyPose();

  // A bone whose local rotation the code sets, after the animation (aiming, turning heads).
  void SetBoneRotationOverride(std::string_view bone, float degrees);
  void ClearBoneRotationOverride(std::string_view bone);

  void Awake() override;
  void Update(float dt) override;
  void Populate(MeshWriter& w) override;
  bool AcceptsHit(Vector2) const override { return true; }

 private:
  struct Override {
    int Bone;
    float Degrees;
  };
  std::unique_ptr<Skeletal::Skeleton> skeleton_;
  std::unique_ptr<Skeletal::AnimationState> state_;
  std::vector<Override> overrides_;
};

// Holds one bone of the skeleton graphic on the same object at a set rotation.
class BoneRotationOverride : public Component {
  VH_COMPONENT(BoneRotationOverride, Component)

 public:
  std::string BoneName;
  float Rotation = 0;
  VH_FIELDS(BoneRotationOverride, BoneName, Rotation)

  void SetRotation(float degrees);
  void Start() override { SetRotation(Rotation); }
  void OnDisable() override;
};

void RegisterSkeletonComponents();

}  // namespace Engine
