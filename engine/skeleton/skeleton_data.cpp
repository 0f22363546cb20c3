/*
 * Turns skeleton JSON into a checked SkeletonData and answers look-ups by name on it.
 * ReadSkeletonData refuses oversized or deeply nested text, parses it, then has a Reader fill the
 * data in dependency order: bones, slots, skins, events, animations. Later stages resolve names to
 * indexes through maps that earlier stages filled. IndexSkins has to run before the checks that
 * ask whether a skin holds an attachment, and IndexNames runs last, over finished lists. A failed
 * check throws Fault, which becomes an error text and a null result. Skins hold plain pointers to
 * attachments that SkeletonData owns.
 */
#include "engine/skeleton/skeleton_data.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/fields/math_codecs.h"

namespace Engine::Skeletal {
// Objects as small vectors of members: a skeleton file holds tens of thousands of small objects.
using json = nlohmann::ordered_json;

// Scales about the centre, then rotates, then moves by X and Y. With Width 4, Height 2, scale 1,
// Rotation 90 and X 10, Y 0, the first corner goes from (-2, -1) to (11, -2). Corners is a stored
// result, so call this again after changing position, rotation, scale or size.
void RegionAttachment::ComputeCorners() {
  const float r = Rotation * 3.14159265358979f / 180.f;
  const float cs = std::cos(r), sn = std::sin(r);
  const float hw = Width * ScaleX * 0.5f, hh = Height * ScaleY * 0.5f;
  // SkeletonGraphic::Populate pairs these positions with fixed texture corners, so a new order
  // here would turn or mirror the picture.
  const Vector2 local[4] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
  for (int i = 0; i < 4; ++i)
    Corners[i] = {X + local[i].x * cs - local[i].y * sn, Y + local[i].x * sn + local[i].y * cs};
}

namespace {
// Small skins (most of them) are scanned; larger ones keep an index.
constexpr size_t kIndexFrom = 16;
}  // namespace

// The result points into entries_, so it is good only until an entry is added or the skin is
// cleared.
const Skin::Entry* Skin::Find(int slot, std::string_view name) const {
  // The index stays empty below kIndexFrom entries, so an empty one means "scan", not "no
  // attachments".
  if (index_.empty()) {
    for (const Entry& e : entries_)
      if (e.Slot == slot && e.Name == name) return &e;
    return nullptr;
  }
  auto it = index_.find(SlotAndName{slot, name});
  return it == index_.end() ? nullptr : &entries_[it->second];
}

void Skin::SetAttachment(int slot, std::string_view name, const RegionAttachment* attachment) {
  if (const Entry* found = Find(slot, name)) {
    // Replacing in place keeps the entry's position, and with it both the first-added order and
    // the positions stored in index_.
    entries_[static_cast<size_t>(found - entries_.data())].Attachment = attachment;
    return;
  }
  entries_.push_back({slot, std::string(name), attachment});
  // Once the index exists it must learn of each new entry, because Find no longer scans.
  if (!index_.empty()) {
    index_.emplace(SlotAndNameKey{slot, std::string(name)}, entries_.size() - 1);
  } else if (entries_.size() >= kIndexFrom) {
    // The 16th entry brings the index into being, covering the 15 before it as well. Reserving for
    // the vector's capacity spares rehashing while later entries still fit.
    index_.reserve(entries_.capacity());
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(SlotAndNameKey{entries_[i].Slot, entries_[i].Name}, i);
  }
}

const RegionAttachment* Skin::GetAttachment(int slot, std::string_view name) const {
  const Entry* found = Find(slot, name);
  return found ? found->Attachment : nullptr;
}

// Copies the pointers, not the attachments, so the SkeletonData that owns them must outlive this
// skin. The skin keeps its own name.
void Skin::AddSkin(const Skin& other) {
  if (entries_.empty()) {
    // The common case (a composed skin starting from nothing): a plain copy.
    entries_ = other.entries_;
    // The index holds positions rather than addresses, so a copy of it fits the copied entries.
    index_ = other.index_;
    return;
  }
  // An entry with the same slot and name is replaced where it stands; others go to the end.
  for (const Entry& e : other.entries_) SetAttachment(e.Slot, e.Name, e.Attachment);
}

namespace {
// Rebuilds the map from nothing. The values are positions in the list, so it must run again after
// the list is reordered or has entries inserted or removed.
template <class T, class NameOf>
void IndexByName(NameMap<int>& map, const std::vector<T>& list, NameOf nameOf) {
  map.clear();
  map.reserve(list.size());
  // The first of a repeated name wins, as a scan from the front would find it.
  for (size_t i = 0; i < list.size(); ++i) map.emplace(nameOf(list[i]), static_cast<int>(i));
}
}  // namespace

// Builds the skin index, the numbering of attachment names and the set of slot and name pairs, all
// from the current Skins. Attachments added to a skin afterwards are unknown to AnySkinHas until
// this runs again.
void SkeletonData::IndexSkins() {
  IndexByName(skins_, Skins, [](const SkinPtr& s) -> const std::string& { return s->Name(); });
  size_t entries = 0;
  // Counts repeats too, so it is an upper bound on the distinct names and pairs, enough to reserve
  // once.
  for (const SkinPtr& skin : Skins) entries += skin->Entries().size();
  attachmentNames_.clear();
  attachmentNameIndex_.clear();
  attachmentNameIndex_.reserve(entries);
  anySkin_.clear();
  anySkin_.reserve(entries);
  for (const SkinPtr& skin : Skins) {
    for (const Skin::Entry& e : skin->Entries()) {
      // Offers the next free number; if the name is known, the emplace changes nothing and `it`
      // gives the number it already has. Names hand, foot, hand get 0, 1, 0.
      auto [it, added] = attachmentNameIndex_.emplace(e.Name, static_cast<int>(attachmentNames_.size()));
      if (added) attachmentNames_.push_back(e.Name);
      // Slot in the high 32 bits, name number in the low ones: slot 2 with name 5 becomes
      // 8589934597, so no two pairs share a value.
      anySkin_.insert(SlotAndNameIndex(e.Slot, it->second));
    }
  }
  // Needs skins_, filled at the top of this method. The result is null when no skin has that name.
  defaultSkin_ = FindSkin("default");
}

// Stores positions, so it belongs after the last change to these lists. Until then the reader
// resolves names through its own maps.
void SkeletonData::IndexNames() {
  IndexByName(bones_, Bones, [](const BoneData& b) -> const std::string& { return b.Name; });
  IndexByName(slots_, Slots, [](const SlotData& s) -> const std::string& { return s.Name; });
  IndexByName(events_, Events, [](const EventData& e) -> const std::string& { return e.Name; });
  IndexByName(animations_, Animations, [](const Animation& a) -> const std::string& { return a.Name; });
}

const Skin* SkeletonData::FindSkin(std::string_view name) const {
  const int i = SkinIndex(name);
  return i < 0 ? nullptr : Skins[static_cast<size_t>(i)].get();
}

// Points into the Animations vector, so the result does not survive a change to that vector.
const Animation* SkeletonData::FindAnimation(std::string_view name) const {
  const int i = Find(animations_, name);
  return i < 0 ? nullptr : &Animations[static_cast<size_t>(i)];
}

// Goes from name to number, then looks for the pair. A name that no skin holds is settled by the
// first step alone.
bool SkeletonData::AnySkinHas(int slot, std::string_view name) const {
  const int nameIndex = AttachmentNameIndex(name);
  return nameIndex >= 0 && anySkin_.count(SlotAndNameIndex(slot, nameIndex)) > 0;
}

// Leaves the target untouched when the skin is missing. Otherwise the target borrows this data's
// attachments and must not be used after the data is gone.
bool SkeletonData::ComposeInto(Skin& target, std::string_view skinName) const {
  const Skin* skin = FindSkin(skinName);
  if (!skin) {
    Log::WarningF("Skeleton {}: no skin named \"{}\" to add to {}", Name, skinName, target.Name());
    return false;
  }
  target.AddSkin(*skin);
  return true;
}

namespace {

// Every failure throws this inside the reader; ReadSkeletonData turns it into `error`.
struct Fault {
  // Without the skeleton's label, which ReadSkeletonData puts in front.
  std::string What;
};

// Being noreturn lets a function such as CurveOf end in a call to this without returning a value.
[[noreturn]] void Fail(std::string what) { throw Fault{std::move(what)}; }

// Brackets nested deeper than this are refused before parsing.
bool NestingWithin(std::string_view text, int limit) {
  int depth = 0;
  // Brackets inside strings do not count: {"a":"[["} has depth 1. `escaped` covers the one
  // character after a backslash, so \" does not end the string.
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      // With a limit of 16, the 17th bracket open at once fails.
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') --depth;
  }
  // Unbalanced text also passes; finding that is left to the parser.
  return true;
}

// A missing key and an explicit null give the same null value, so callers treat both as "not
// given".
const json& Member(const json& obj, const char* key, const std::string& where) {
  // Static because a reference to it is returned.
  static const json null;
  if (!obj.is_object()) Fail(where + " must be an object");
  auto it = obj.find(key);
  return it == obj.end() ? null : *it;
}

// A list that is not given reads as empty; callers that need entries, such as Bones, test for that
// themselves.
const json& List(const json& obj, const char* key, const std::string& where) {
  static const json empty = json::array();
  const json& v = Member(obj, key, where);
  if (v.is_null()) return empty;
  if (!v.is_array()) Fail(fmt::format("{}: \"{}\" must be a list", where, key));
  return v;
}

// `required` refuses a missing value but lets "" through, and "" does not bring in the fallback
// either. Names are therefore tested for emptiness separately.
std::string Text(const json& obj, const char* key, const std::string& where, bool required, std::string fallback = {}) {
  const json& v = Member(obj, key, where);
  if (v.is_null()) {
    if (required) Fail(fmt::format("{}: \"{}\" is missing", where, key));
    return fallback;
  }
  if (!v.is_string()) Fail(fmt::format("{}: \"{}\" must be text", where, key));
  return v.get<std::string>();
}

float Number(const json& obj, const char* key, const std::string& where, float fallback) {
  const json& v = Member(obj, key, where);
  if (v.is_null()) return fallback;
  if (!v.is_number()) Fail(fmt::format("{}: \"{}\" must be a number", where, key));
  // Checked as a double, before narrowing, since a value such as 1e300 does not fit a float. The
  // limit itself is accepted.
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > SkeletonLimits::MaxMagnitude)
    Fail(fmt::format("{}: \"{}\" is out of range", where, key));
  return static_cast<float>(d);
}

// A missing or empty colour is white, which leaves other colours unchanged when multiplied with
// them.
Color ColourOf(const json& obj, const char* key, const std::string& where) {
  const std::string text = Text(obj, key, where, false);
  if (text.empty()) return Color::White();
  Color c;
  if (!Fields::ParseHexColor(text, c)) Fail(fmt::format("{}: \"{}\" is not a colour (#RRGGBB or #RRGGBBAA)", where, key));
  return c;
}

// Takes the time of the key before, or 0 for the first. Equal times pass, so 0, 0.5, 0.5 is fine
// and 0.5, 0.4 is not. A key without "Time" counts as 0 and so fails once an earlier key is later
// than 0.
float KeyTime(const json& key, const std::string& where, float previous) {
  const float t = Number(key, "Time", where, 0);
  if (t < 0 || t > SkeletonLimits::MaxTime) Fail(where + ": time out of range");
  if (t < previous) Fail(where + ": key times must not decrease");
  return t;
}

// Names are matched exactly, case included. A missing curve is Linear, but an empty one is
// refused.
CurveType CurveOf(const json& key, const std::string& where) {
  const std::string c = Text(key, "Curve", where, false, "Linear");
  if (c == "Linear") return CurveType::Linear;
  if (c == "Stepped") return CurveType::Stepped;
  Fail(fmt::format("{}: unknown curve \"{}\"", where, c));
}

void CheckKeyCount(const json& keys, const std::string& where) {
  if (keys.size() > SkeletonLimits::MaxKeysPerTimeline) Fail(where + ": too many keys");
}

// For skins and animations, whose names need no number while reading because no other entry refers
// to them. AddUnique does the same check and also numbers the name.
template <class Seen>
void Unique(Seen& seen, const std::string& name, const std::string& where) {
  if (name.empty()) Fail(where + ": a name must not be empty");
  if (!seen.insert(name).second) Fail(fmt::format("{}: \"{}\" is used twice", where, name));
}

// Adds `name` as the next index of `map`; fails on an empty or repeated name.
void AddUnique(NameMap<int>& map, const std::string& name, const std::string& where) {
  if (name.empty()) Fail(where + ": a name must not be empty");
  // The size before insertion is the new index: 0 for the first name. It matches the position in
  // the data's list only because the reader adds one name for each entry it pushes, in the same
  // order.
  if (!map.emplace(name, static_cast<int>(map.size())).second) Fail(fmt::format("{}: \"{}\" is used twice", where, name));
}

int IndexOf(const NameMap<int>& map, std::string_view name) {
  auto it = map.find(name);
  return it == map.end() ? -1 : it->second;
}

// Holds references to the caller's options and data, so it must not outlive them. The maps set the
// order of calls: Slots reads BoneIndex, Skins reads SlotIndex, and Animations reads all three.
struct Reader {
  const ReadOptions& Options;
  SkeletonData& Data;
  // What has been read so far, by name (the data's own index is built at the end).
  NameMap<int> BoneIndex, SlotIndex, EventIndex;

  // Leaves exactly one root, at index 0, and parents ahead of their children, so a single forward
  // pass can work out transforms.
  void Bones(const json& root) {
    const json& list = List(root, "Bones", "skeleton");
    if (list.empty()) Fail("skeleton: needs at least one bone");
    if (list.size() > SkeletonLimits::MaxBones) Fail("skeleton: too many bones");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string where = fmt::format("bone {}", i);
      BoneData b;
      b.Name = Text(list[i], "Name", where, true);
      const std::string parent = Text(list[i], "Parent", where, false);
      if (!parent.empty()) {
        // A parent must come earlier in the list, which also rules out cycles.
        b.Parent = IndexOf(BoneIndex, parent);
        // Also refuses a parent on the first bone, as no names are known yet.
        if (b.Parent < 0) Fail(fmt::format("bone \"{}\": parent \"{}\" is not an earlier bone", b.Name, parent));
      } else if (i > 0) {
        Fail(fmt::format("bone \"{}\": only the first bone may be without a parent", b.Name));
      }
      b.X = Number(list[i], "X", where, 0);
      b.Y = Number(list[i], "Y", where, 0);
      b.Rotation = Number(list[i], "Rotation", where, 0);
      b.ScaleX = Number(list[i], "ScaleX", where, 1);
      b.ScaleY = Number(list[i], "ScaleY", where, 1);
      // Comes after the parent look-up, so a bone naming itself as its parent is refused.
      AddUnique(BoneIndex, b.Name, where);
      Data.Bones.push_back(std::move(b));
    }
  }

  void Slots(const json& root) {
    const json& list = List(root, "Slots", "skeleton");
    if (list.size() > SkeletonLimits::MaxSlots) Fail("skeleton: too many slots");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string where = fmt::format("slot {}", i);
      SlotData s;
      s.Name = Text(list[i], "Name", where, true);
      AddUnique(SlotIndex, s.Name, where);
      const std::string bone = Text(list[i], "Bone", where, true);
      s.Bone = IndexOf(BoneIndex, bone);
      if (s.Bone < 0) Fail(fmt::format("slot \"{}\": unknown bone \"{}\"", s.Name, bone));
      s.Colour = ColourOf(list[i], "Color", where);
      // Only stored here, since the skins are not read yet; CheckSetupAttachments tests it later.
      s.Attachment = Text(list[i], "Attachment", where, false);
      Data.Slots.push_back(std::move(s));
    }
  }

  void Skins(const json& root) {
    const json& list = List(root, "Skins", "skeleton");
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < list.size(); ++i) {
      std::string where = fmt::format("skin {}", i);
      auto skin = std::make_shared<Skin>(Text(list[i], "Name", where, true));
      Unique(seen, skin->Name(), where);
      where = fmt::format("skin \"{}\"", skin->Name());
      const json& attachments = List(list[i], "Attachments", where);
      skin->Reserve(attachments.size());
      for (size_t k = 0; k < attachments.size(); ++k) {
        const json& a = attachments[k];
        const std::string at = fmt::format("{} attachment {}", where, k);
        const std::string slotName = Text(a, "Slot", at, true);
        const int slot = IndexOf(SlotIndex, slotName);
        if (slot < 0) Fail(fmt::format("{}: unknown slot \"{}\"", at, slotName));
        // Allocated on its own so that its address stays the same when ownership moves and
        // Data.Attachments grows; skins keep that address.
        auto region = std::make_unique<RegionAttachment>();
        region->SpriteName = Text(a, "Sprite", at, true);
        region->Name = Text(a, "Name", at, false, region->SpriteName);
        // Still possible after the fallback, as both "Name" and "Sprite" may be given as "".
        if (region->Name.empty()) Fail(at + ": a name must not be empty");
        // SetAttachment would quietly replace the earlier one. The same name on another slot or in
        // another skin is allowed.
        if (skin->GetAttachment(slot, region->Name))
          Fail(fmt::format("{}: \"{}\" is used twice on slot \"{}\"", at, region->Name, slotName));
        if (Options.ResolveSprite) region->Region = Options.ResolveSprite(region->SpriteName);
        // With RequireSprites set and no resolver given, the first attachment already fails here.
        if (!region->Region && Options.RequireSprites)
          Fail(fmt::format("{}: unknown sprite \"{}\"", at, region->SpriteName));
        // The sprite's size is the default for Width and Height. Without a sprite they are 0
        // unless the file gives them.
        const Vector2 size = region->Region ? region->Region->Size() : Vector2{0, 0};
        region->X = Number(a, "X", at, 0);
        region->Y = Number(a, "Y", at, 0);
        region->Rotation = Number(a, "Rotation", at, 0);
        region->ScaleX = Number(a, "ScaleX", at, 1);
        region->ScaleY = Number(a, "ScaleY", at, 1);
        region->Width = Number(a, "Width", at, size.x);
        region->Height = Number(a, "Height", at, size.y);
        region->Colour = ColourOf(a, "Color", at);
        // Must follow the placement and size fields above, which it reads.
        region->ComputeCorners();
        // Takes the plain pointer before the next line moves the owner away.
        skin->SetAttachment(slot, region->Name, region.get());
        Data.Attachments.push_back(std::move(region));
      }
      Data.Skins.push_back(std::move(skin));
    }
    // "default" first, so lookups that fall back to it find it at once.
    std::stable_partition(Data.Skins.begin(), Data.Skins.end(), [](const SkinPtr& s) { return s->Name() == "default"; });
  }

  // Answers from the index that IndexSkins builds, so before that it is false for everything.
  bool AnySkinHas(int slot, std::string_view name) const { return Data.AnySkinHas(slot, name); }

  // One skin holding the attachment is enough, whichever it is, because the skin worn is chosen
  // later.
  void CheckSetupAttachments() {
    for (size_t i = 0; i < Data.Slots.size(); ++i) {
      const SlotData& s = Data.Slots[i];
      if (!s.Attachment.empty() && !AnySkinHas(static_cast<int>(i), s.Attachment))
        Fail(fmt::format("slot \"{}\": no skin holds its attachment \"{}\"", s.Name, s.Attachment));
    }
  }

  void Events(const json& root) {
    const json& list = List(root, "Events", "skeleton");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string where = fmt::format("event {}", i);
      EventData e{Text(list[i], "Name", where, true)};
      AddUnique(EventIndex, e.Name, where);
      Data.Events.push_back(std::move(e));
    }
  }

  // Shared by the bone and slot timelines: the time is handled here, and `fill` reads the rest of
  // the key. `duration` is raised to the latest key, so 1 with keys at 0, 0.5 and 1.5 becomes 1.5.
  template <class Key, class Fill>
  void Keys(const json& keys, const std::string& where, std::vector<Key>& out, float& duration, Fill fill) {
    CheckKeyCount(keys, where);
    float previous = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string at = fmt::format("{} key {}", where, i);
      Key k;
      // The time is also kept as the lower bound for the next key.
      k.Time = previous = KeyTime(keys[i], at, previous);
      fill(keys[i], at, k);
      duration = std::max(duration, k.Time);
      out.push_back(std::move(k));
    }
  }

  void Animations(const json& root) {
    const json& list = List(root, "Animations", "skeleton");
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < list.size(); ++i) {
      std::string where = fmt::format("animation {}", i);
      Animation anim;
      anim.Name = Text(list[i], "Name", where, true);
      Unique(seen, anim.Name, where);
      where = fmt::format("animation \"{}\"", anim.Name);
      // Works as a minimum: later keys raise it, and a longer value leaves a rest after the last
      // key.
      float duration = Number(list[i], "Duration", where, 0);
      if (duration < 0 || duration > SkeletonLimits::MaxTime) Fail(where + ": duration out of range");

      std::unordered_set<int> bonesSeen;
      for (const json& t : List(list[i], "Bones", where)) {
        const std::string boneName = Text(t, "Bone", where + " bone timeline", true);
        BoneTimeline tl;
        tl.Bone = IndexOf(BoneIndex, boneName);
        if (tl.Bone < 0) Fail(fmt::format("{}: unknown bone \"{}\"", where, boneName));
        if (!bonesSeen.insert(tl.Bone).second) Fail(fmt::format("{}: bone \"{}\" has two timelines", where, boneName));
        const std::string at = fmt::format("{} bone \"{}\"", where, boneName);
        Keys(List(t, "Rotate", at), at + " rotate", tl.Rotate, duration, [](const json& j, const std::string& w, FloatKey& k) {
          k.Value = Number(j, "Value", w, 0);
          k.Curve = CurveOf(j, w);
        });
        // Makes a key reader with a default for missing axes: 0 for translation, which is added,
        // and 1 for scale, which multiplies, so an axis left out keeps its setup value. Captured
        // by value because the reader outlives this call's parameter.
        auto vec = [](float fallback) {
          return [fallback](const json& j, const std::string& w, Vector2Key& k) {
            k.X = Number(j, "X", w, fallback);
            k.Y = Number(j, "Y", w, fallback);
            k.Curve = CurveOf(j, w);
          };
        };
        Keys(List(t, "Translate", at), at + " translate", tl.Translate, duration, vec(0));
        Keys(List(t, "Scale", at), at + " scale", tl.Scale, duration, vec(1));
        anim.Bones.push_back(std::move(tl));
      }

      std::unordered_set<int> slotsSeen;
      for (const json& t : List(list[i], "Slots", where)) {
        const std::string slotName = Text(t, "Slot", where + " slot timeline", true);
        SlotTimeline tl;
        tl.Slot = IndexOf(SlotIndex, slotName);
        if (tl.Slot < 0) Fail(fmt::format("{}: unknown slot \"{}\"", where, slotName));
        if (!slotsSeen.insert(tl.Slot).second) Fail(fmt::format("{}: slot \"{}\" has two timelines", where, slotName));
        const std::string at = fmt::format("{} slot \"{}\"", where, slotName);
        const int slot = tl.Slot;
        // An empty name is accepted and clears the slot; another name must be held on this same
        // slot by some skin. These keys have no curve, as names cannot be blended.
        Keys(List(t, "Attachment", at), at + " attachment", tl.Attachment, duration,
             [&](const json& j, const std::string& w, AttachmentKey& k) {
               k.Name = Text(j, "Name", w, false);
               if (!k.Name.empty() && !AnySkinHas(slot, k.Name))
                 Fail(fmt::format("{}: no skin holds attachment \"{}\"", w, k.Name));
             });
        Keys(List(t, "Color", at), at + " color", tl.Colour, duration, [](const json& j, const std::string& w, ColorKey& k) {
          k.Value = ColourOf(j, "Color", w);
          k.Curve = CurveOf(j, w);
        });
        anim.Slots.push_back(std::move(tl));
      }

      const json& events = List(list[i], "Events", where);
      // Event keys go through their own loop, so the count, order and duration rules of Keys are
      // repeated here.
      CheckKeyCount(events, where + " events");
      float previous = 0;
      for (size_t k = 0; k < events.size(); ++k) {
        const std::string at = fmt::format("{} event key {}", where, k);
        EventKey key;
        key.Time = previous = KeyTime(events[k], at, previous);
        const std::string name = Text(events[k], "Name", at, true);
        key.Event = IndexOf(EventIndex, name);
        if (key.Event < 0) Fail(fmt::format("{}: unknown event \"{}\"", at, name));
        key.String = Text(events[k], "String", at, false);
        duration = std::max(duration, key.Time);
        anim.Events.push_back(std::move(key));
      }
      // Set last, after the timelines and events have had their chance to raise it.
      anim.Duration = duration;
      Data.Animations.push_back(std::move(anim));
    }
  }
};

}  // namespace

SkeletonDataPtr ReadSkeletonData(std::string_view text, std::string_view name, const ReadOptions& options,
                                 std::string& error) {
  // Cleared first, so a text left from an earlier call is not taken for a failure of this one.
  error.clear();
  const std::string label = name.empty() ? std::string("skeleton") : fmt::format("skeleton `{}`", name);
  if (text.size() > SkeletonLimits::MaxBytes) {
    error = label + ": file too large";
    return nullptr;
  }
  // The format itself reaches depth 7 (root, Animations, animation, Bones, timeline, Rotate, key),
  // which leaves room for unknown members.
  if (!NestingWithin(text, 16)) {
    error = label + ": nested too deeply";
    return nullptr;
  }
  // With exceptions off, bad text gives a discarded value instead of a throw.
  json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    error = label + ": not valid JSON (truncated or corrupt)";
    return nullptr;
  }
  auto data = std::make_shared<SkeletonData>();
  data->Name = std::string(name);
  try {
    if (!root.is_object()) Fail("skeleton must be a JSON object");
    Reader r{options, *data, {}, {}, {}};
    r.Bones(root);
    r.Slots(root);
    r.Skins(root);
    // Skins has just moved "default" to the front, so the positions stored here are final.
    data->IndexSkins();
    r.CheckSetupAttachments();
    r.Events(root);
    r.Animations(root);
    data->IndexNames();
  } catch (const Fault& f) {
    // Fault does not derive from std::exception, so the handler below would not catch it.
    error = label + ": " + f.What;
    return nullptr;
  } catch (const std::exception& e) {
    error = label + ": " + e.what();
    return nullptr;
  }
  return data;
}

}  // namespace Engine::Skeletal
