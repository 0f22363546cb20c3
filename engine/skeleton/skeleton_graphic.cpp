/*
 * Plays a skeleton's animation and draws the pose as textured quads. Initialize builds the
 * skeleton and its animation state from the same shared data; Step advances the state, and
 * ApplyPose writes the pose, lays bone overrides on top and updates world transforms. Populate
 * then reads that result without changing it. BoneRotationOverride passes its angle on to the
 * SkeletonGraphic it finds with GetComponent.
 */
#include "engine/skeleton/skeleton_graphic.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/skeleton/skeleton_library.h"

namespace Engine {

// Copies the settings but not the skeleton, the animation state or the overrides. The copy has
// nothing to draw until its own Initialize.
SkeletonGraphic::SkeletonGraphic(const SkeletonGraphic& other)
    : Graphic(other),
      SkeletonDataName(other.SkeletonDataName),
      InitialSkinName(other.InitialSkinName),
      StartingAnimation(other.StartingAnimation),
      StartingLoop(other.StartingLoop),
      TimeScale(other.TimeScale),
      Scale(other.Scale),
      Freeze(other.Freeze) {}

// Given data wins over SkeletonDataName. Without either it returns before touching a member, so an
// earlier skeleton stays.
bool SkeletonGraphic::Initialize(Skeletal::SkeletonDataPtr data) {
  if (!data) data = SkeletonDataName.empty() ? nullptr : Skeletal::SkeletonLibrary::Find(SkeletonDataName);
  if (!data) return false;
  skeleton_ = std::make_unique<Skeletal::Skeleton>(data);
  state_ = std::make_unique<Skeletal::AnimationState>(data);
  // Overrides hold bone indexes of the previous data, which may mean other bones in the new one.
  overrides_.clear();
  if (!InitialSkinName.empty()) skeleton_->SetSkin(InitialSkinName);
  skeleton_->SetToSetupPose();
  if (!StartingAnimation.empty()) state_->SetAnimation(0, StartingAnimation, StartingLoop);
  ApplyPose();
  return true;
}

// A skeleton set up earlier through Initialize is kept, not restarted.
void SkeletonGraphic::Awake() {
  EnableUpdate();
  if (!skeleton_) Initialize();
}

// Freeze holds back this call alone; calling Step directly still advances.
void SkeletonGraphic::Update(float dt) {
  if (!Freeze) Step(dt);
}

void SkeletonGraphic::Step(float dt) {
  if (!state_) return;
  state_->Update(dt * TimeScale);
  ApplyPose();
}

void SkeletonGraphic::ApplyPose() {
  if (!skeleton_) return;
  state_->Apply(*skeleton_);
  // Replaces the animated rotation, so it comes after Apply, and before the world transforms so
  // that child bones follow.
  for (const Override& o : overrides_) skeleton_->Bones()[static_cast<size_t>(o.Bone)].Rotation = o.Degrees;
  skeleton_->UpdateWorldTransform();
}

// Takes effect at the next ApplyPose. Without a skeleton or a matching bone the request is
// dropped, not kept for later.
void SkeletonGraphic::SetBoneRotationOverride(std::string_view bone, float degrees) {
  if (!skeleton_) return;
  const int index = skeleton_->Data().FindBone(bone);
  if (index < 0) return;
  for (Override& o : overrides_) {
    if (o.Bone == index) {
      o.Degrees = degrees;
      return;
    }
  }
  overrides_.push_back({index, degrees});
}

void SkeletonGraphic::ClearBoneRotationOverride(std::string_view bone) {
  if (!skeleton_) return;
  const int index = skeleton_->Data().FindBone(bone);
  // An unknown bone gives -1, which no stored override has, so nothing is removed.
  std::erase_if(overrides_, [index](const Override& o) { return o.Bone == index; });
}

void SkeletonGraphic::Populate(MeshWriter& w) {
  if (!skeleton_) return;
  const Color tint = DrawColor();
  const auto& bones = skeleton_->Bones();
  const auto& slotData = skeleton_->Data().Slots;
  const auto& slots = skeleton_->Slots();
  for (size_t i = 0; i < slots.size(); ++i) {
    const Skeletal::Slot& slot = slots[i];
    const Skeletal::RegionAttachment* a = slot.Attachment;
    if (!a || !a->Region || !a->Region->Tex) continue;
    const Sprite& sprite = *a->Region;
    const Texture& tex = *sprite.Tex;
    // Guards the divisions below.
    if (tex.Width <= 0 || tex.Height <= 0) continue;
    const Color c = tint * slot.Colour * a->Colour;
    if (c.a <= 0) continue;
    const Affine2D& bone = bones[static_cast<size_t>(slotData[i].Bone)].World;
    Vector2 p[4];
    for (int k = 0; k < 4; ++k) {
      const Vector2 q = bone.Apply(a->Corners[k]);
      p[k] = {q.x * Scale, q.y * Scale};
    }
    // A region 32 wide at X 64 in a texture 256 wide spans u 0.25 to 0.375.
    const float u0 = static_cast<float>(sprite.Region.X) / tex.Width;
    const float u1 = static_cast<float>(sprite.Region.X + sprite.Region.Width) / tex.Width;
    const float v0 = static_cast<float>(sprite.Region.Y) / tex.Height;
    const float v1 = static_cast<float>(sprite.Region.Y + sprite.Region.Height) / tex.Height;
    w.Use(&tex);
    // The bottom corners, 0 and 3, take v1, the region's far edge in Y.
    w.Mesh->AddQuad(w.Vertex(p[0], {u0, v1}, c), w.Vertex(p[1], {u0, v0}, c), w.Vertex(p[2], {u1, v0}, c),
                    w.Vertex(p[3], {u1, v1}, c));
  }
}

void BoneRotationOverride::SetRotation(float degrees) {
  Rotation = degrees;
  if (auto* g = GetComponent<SkeletonGraphic>()) g->SetBoneRotationOverride(BoneName, degrees);
}

// Clears by the current BoneName, so that must still be the name SetRotation used.
void BoneRotationOverride::OnDisable() {
  if (auto* g = GetComponent<SkeletonGraphic>()) g->ClearBoneRotationOverride(BoneName);
}

void RegisterSkeletonComponents() {
  ComponentRegistry::Register<SkeletonGraphic>();
  ComponentRegistry::Register<BoneRotationOverride>();
}

}  // namespace Engine
