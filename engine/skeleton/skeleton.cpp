/*
 * Keeps one figure's pose: local bone transforms, their world transforms, and each slot's colour
 * and attachment. Attachments are found by name through the current skin, then the default one,
 * and are looked up again when the skin changes. After bones or the figure's scale change,
 * UpdateWorldTransform must run before World is read.
 */
#include "engine/skeleton/skeleton.h"

#include <algorithm>

namespace Engine::Skeletal {

Skeleton::Skeleton(SkeletonDataPtr data) : data_(std::move(data)) {
  bones_.resize(data_->Bones.size());
  slots_.resize(data_->Slots.size());
  SetToSetupPose();
  UpdateWorldTransform();
}

const RegionAttachment* Skeleton::Resolve(int slot, std::string_view name) const {
  if (skin_)
    if (const RegionAttachment* a = skin_->GetAttachment(slot, name)) return a;
  if (const Skin* def = data_->DefaultSkin()) return def->GetAttachment(slot, name);
  return nullptr;
}

void Skeleton::SetSkin(SkinPtr skin) {
  skin_ = std::move(skin);
  // Slots keep the attachment names they show, now taken from the new skin.
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    // A name found in neither skin gives a null attachment but keeps its index, so a later skin
    // that has it shows it again.
    s.Attachment = s.AttachmentName >= 0 ? Resolve(static_cast<int>(i), data_->AttachmentNames()[static_cast<size_t>(s.AttachmentName)]) : nullptr;
  }
}

bool Skeleton::SetSkin(std::string_view name) {
  const int index = data_->SkinIndex(name);
  if (index < 0) return false;
  SetSkin(data_->Skins[static_cast<size_t>(index)]);
  return true;
}

void Skeleton::SetToSetupPose() {
  SetBonesToSetupPose();
  SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
  for (size_t i = 0; i < bones_.size(); ++i) {
    const BoneData& d = data_->Bones[i];
    Bone& b = bones_[i];
    b.X = d.X;
    b.Y = d.Y;
    b.Rotation = d.Rotation;
    b.ScaleX = d.ScaleX;
    b.ScaleY = d.ScaleY;
  }
}

void Skeleton::SetSlotsToSetupPose() {
  for (size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].Colour = data_->Slots[i].Colour;
    SetAttachment(static_cast<int>(i), data_->Slots[i].Attachment);
  }
}

void Skeleton::SetAttachment(int slot, std::string_view name) {
  if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return;
  Slot& s = slots_[static_cast<size_t>(slot)];
  if (name.empty()) {
    s.AttachmentName = -1;
    s.Attachment = nullptr;
    return;
  }
  // A name absent from the data's table gives -1 and detaches the slot, without asking the skins.
  s.AttachmentName = data_->AttachmentNameIndex(name);
  s.Attachment = s.AttachmentName >= 0 ? Resolve(slot, name) : nullptr;
}

// One pass works because it relies on parents standing before their children, so a parent's World
// is already new when read. Bones without a parent start from the figure's scale: ScaleX = -1
// moves such a bone from X = 10 to -10.
void Skeleton::UpdateWorldTransform() {
  const Affine2D root = Affine2D::Trs({0, 0}, 0, {ScaleX, ScaleY});
  for (size_t i = 0; i < bones_.size(); ++i) {
    Bone& b = bones_[i];
    const Affine2D local = Affine2D::Trs({b.X, b.Y}, b.Rotation, {b.ScaleX, b.ScaleY});
    const int parent = data_->Bones[i].Parent;
    b.World = (parent >= 0 ? bones_[static_cast<size_t>(parent)].World : root) * local;
  }
}

}  // namespace Engine::Skeletal
