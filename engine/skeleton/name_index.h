#pragma once
// Hash maps for the skeleton's look-ups by name, searched with a string_view
// (no allocation per look-up). A skeleton file may hold tens of thousands of
// attachments, so nothing is found by scanning a list.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Engine::Skeletal {

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// Name to index (or to anything small).
template <class Value>
using NameMap = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

// An attachment's place in a skin: its slot and its name.
struct SlotAndName {
  int Slot = 0;
  std::string_view Name;
};

struct SlotAndNameKey {
  int Slot = 0;
  std::string Name;
  operator SlotAndName() const { return {Slot, Name}; }
};

struct SlotAndNameHash {
  using is_transparent = void;
  size_t operator()(SlotAndName k) const {
    return std::hash<std::string_view>{}(k.Name) ^ (static_cast<size_t>(k.Slot) * 0x9E3779B97F4A7C15ull);
  }
  size_t operator()(const SlotAndNameKey& k) const { return (*this)(SlotAndName(k)); }
};

struct SlotAndNameEqual {
  using is_transparent = void;
  bool operator()(SlotAndName a, SlotAndName b) const { return a.Slot == b.Slot && a.Name == b.Name; }
};

template <class Value>
using SlotAndNameMap = std::unordered_map<SlotAndNameKey, Value, SlotAndNameHash, SlotAndNameEqual>;

}  // namespace Engine::Skeletal
