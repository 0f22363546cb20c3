#pragma once
// Skeleton: one figure's pose over shared SkeletonData. Bones hold a local
// transform and, after UpdateWorldTransform, a world affine in skeleton space
// (y up, origin at the root). Slots hold a colour and the current attachment.
#include <string_view>
#include <vector>

#include "engine/skeleton/skeleton_data.h"
#include "engine/ui/affine.h"

namespace Engine::Skeletal {

struct Bone {
  float X = 0, Y = 0, Rotation = 0, ScaleX = 1, ScaleY = 1;
  Affine2D World;
};

struct Slot {
  Color Colour = Color::White();
  const RegionAttachment* Attachment = nullptr;
  int AttachmentName = -1;  // index into the data's AttachmentNames(); -1: none
};

class Skeleton {
 public:
  explicit Skeleton(SkeletonDataPtr data);

  const SkeletonData& Data() const { return *data_; }
  const SkeletonDataPtr& DataPtr() const { return data_; }
  std::vector<Bone>& Bones() { return bones_; }
  const std::vector<Bone>& Bones() const { return bones_; }
  std::vector<Slot>& Slots() { return slots_; }
  const std::vector<Slot>& Slots() const { return slots_; }

  // The skin attachments are looked up in first (then "default"). A composed
  // skin is shared, so the caller may keep changing it.
  void SetSkin(SkinPtr skin);
  // By name from the data; false (and the skin unchanged) when there is none.
  bool SetSkin(std::string_view name);
  const SkinPtr& GetSkin() const { return skin_; }

  void SetToSetupPose();
  void SetBonesToSetupPose();
  void SetSlotsToSetupPose();
  // Attaches `name` to a slot through the skin, then "default"; empty detaches.
  void SetAttachment(int slot, std::string_view name);
  void UpdateWorldTransform();

  // Mirrors and scales the whole figure (x scale negative: facing the other way).
  float ScaleX = 1, ScaleY = 1;

 private:
  const RegionAttachment* Resolve(int slot, std::string_view name) const;

  SkeletonDataPtr data_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
  SkinPtr skin_;
};

}  // namespace Engine::Skeletal
