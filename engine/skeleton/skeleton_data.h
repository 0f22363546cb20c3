#pragma once
// Skeleton data: the shared, read-only description of a 2D skeletal figure
// (bones, slots, skins of region attachments, events and animations), read
// from our JSON format (docs/skeleton-format.md). Instances (Skeleton) and
// their animation state point into it; it never changes after loading.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"
#include "engine/skeleton/name_index.h"
#include "engine/ui/sprite.h"

namespace Engine::Skeletal {

struct BoneData {
  std::string Name;
  int Parent = -1;  // always lower than this bone's index
  float X = 0, Y = 0, Rotation = 0, ScaleX = 1, ScaleY = 1;
};

struct SlotData {
  std::string Name;
  int Bone = 0;
  Color Colour = Color::White();
  std::string Attachment;  // the setup attachment's name; empty: none
};

// A sprite placed on a slot's bone.
struct RegionAttachment {
  std::string Name;
  std::string SpriteName;
  SpritePtr Region;  // nullptr: draws nothing (not resolved, or headless data)
  float X = 0, Y = 0, Rotation = 0, ScaleX = 1, ScaleY = 1, Width = 0, Height = 0;
  Color Colour = Color::White();
  // Corners in bone space: bottom-left, top-left, top-right, bottom-right.
  Vector2 Corners[4];
  void ComputeCorners();
};

// A named set of attachments, keyed by slot and attachment name.
class Skin {
 public:
  explicit Skin(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  struct Entry {
    int Slot;
    std::string Name;
    const RegionAttachment* Attachment;
  };
  // Adds or replaces one attachment.
  void SetAttachment(int slot, std::string_view name, const RegionAttachment* attachment);
  const RegionAttachment* GetAttachment(int slot, std::string_view name) const;
  // Copies every attachment of `other` into this skin (later skins win).
  void AddSkin(const Skin& other);
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  // Room for `count` attachments without growing on the way.
  void Reserve(size_t count) { entries_.reserve(count); }
  // In the order they were first added.
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  const Entry* Find(int slot, std::string_view name) const;

  std::string name_;
  std::vector<Entry> entries_;
  SlotAndNameMap<size_t> index_;  // into entries_; empty while the skin is small
};
using SkinPtr = std::shared_ptr<Skin>;

enum class CurveType : uint8_t { Linear, Stepped };

struct FloatKey {
  float Time = 0;
  float Value = 0;
  CurveType Curve = CurveType::Linear;
};
struct Vector2Key {
  float Time = 0;
  float X = 0, Y = 0;
  CurveType Curve = CurveType::Linear;
};
struct ColorKey {
  float Time = 0;
  Color Value = Color::White();
  CurveType Curve = CurveType::Linear;
};
struct AttachmentKey {
  float Time = 0;
  std::string Name;  // empty: no attachment
};

struct BoneTimeline {
  int Bone = 0;
  std::vector<FloatKey> Rotate;       // degrees added to the setup rotation
  std::vector<Vector2Key> Translate;  // added to the setup position
  std::vector<Vector2Key> Scale;      // multiplies the setup scale
};
struct SlotTimeline {
  int Slot = 0;
  std::vector<AttachmentKey> Attachment;
  std::vector<ColorKey> Colour;  // replaces the slot colour
};

struct EventData {
  std::string Name;
};
struct EventKey {
  float Time = 0;
  int Event = 0;
  std::string String;  // the key's text argument
};

struct Animation {
  std::string Name;
  float Duration = 0;  // the latest key time, or the file's "Duration" when longer
  std::vector<BoneTimeline> Bones;
  std::vector<SlotTimeline> Slots;
  std::vector<EventKey> Events;  // sorted by time
};

class SkeletonData {
 public:
  std::string Name;
  std::vector<BoneData> Bones;
  std::vector<SlotData> Slots;  // in setup draw order
  std::vector<std::unique_ptr<RegionAttachment>> Attachments;
  std::vector<SkinPtr> Skins;   // "default" first when present
  std::vector<EventData> Events;
  std::vector<Animation> Animations;

  // Look-ups by name (-1 or nullptr when there is none). They read the index
  // that IndexSkins and IndexNames make, so they find nothing before those run.
  int FindBone(std::string_view name) const { return Find(bones_, name); }
  int FindSlot(std::string_view name) const { return Find(slots_, name); }
  int FindEvent(std::string_view name) const { return Find(events_, name); }
  const Skin* FindSkin(std::string_view name) const;
  int SkinIndex(std::string_view name) const { return Find(skins_, name); }
  const Skin* DefaultSkin() const { return defaultSkin_; }
  const Animation* FindAnimation(std::string_view name) const;
  // Adds the named skin's attachments to `target` (a skin composed at run
  // time). False, with a warning, when the data has no such skin.
  bool ComposeInto(Skin& target, std::string_view skinName) const;

  // Every attachment name any skin holds, each once, so a posed slot can keep
  // its attachment's name as a number.
  const std::vector<std::string>& AttachmentNames() const { return attachmentNames_; }
  int AttachmentNameIndex(std::string_view name) const { return Find(attachmentNameIndex_, name); }
  // Whether some skin holds `name` on `slot`.
  bool AnySkinHas(int slot, std::string_view name) const;

  // Index the lists above; the reader calls IndexSkins once the skins are
  // read (the animations' checks use it) and IndexNames at the end.
  void IndexSkins();
  void IndexNames();

 private:
  static int Find(const NameMap<int>& map, std::string_view name) {
    auto it = map.find(name);
    return it == map.end() ? -1 : it->second;
  }

  static uint64_t SlotAndNameIndex(int slot, int nameIndex) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(slot)) << 32) | static_cast<uint32_t>(nameIndex);
  }

  NameMap<int> bones_, slots_, events_, skins_, animations_, attachmentNameIndex_;
  std::vector<std::string> attachmentNames_;
  std::unordered_set<uint64_t> anySkin_;  // SlotAndNameIndex of every attachment some skin holds
  const Skin* defaultSkin_ = nullptr;
};
using SkeletonDataPtr = std::shared_ptr<const SkeletonData>;

// Looks up an attachment's sprite while reading; nullptr leaves it unresolved.
using SpriteResolver = SpritePtr (*)(std::string_view spriteName);

struct ReadOptions {
  SpriteResolver ResolveSprite = nullptr;
  // Refuse attachments whose sprite the resolver does not know.
  bool RequireSprites = false;
};

// Reads and validates skeleton JSON. Nullptr with `error` naming the fault
// (missing or repeated names, a bone whose parent comes later, bad numbers,
// references to unknown bones, slots, events or attachments). Never throws.
SkeletonDataPtr ReadSkeletonData(std::string_view json, std::string_view name, const ReadOptions& options,
                                 std::string& error);

// Limits that keep a hostile file from using unbounded memory or time.
struct SkeletonLimits {
  static constexpr size_t MaxBytes = 4 * 1024 * 1024;
  static constexpr size_t MaxBones = 256;
  static constexpr size_t MaxSlots = 256;
  static constexpr size_t MaxKeysPerTimeline = 4096;
  static constexpr float MaxTime = 3600;
  static constexpr float MaxMagnitude = 1e6f;
};

}  // namespace Engine::Skeletal
