#pragma once
// ComponentCast<T>(component): dynamic_cast for the per-frame walks over
// every component of every object (mesh, layout, canvas groups). A
// dynamic_cast pays a type-name comparison per class level; the answer only
// depends on the component's concrete type, so it is worked out once per
// type and remembered in a small hashed table. T must derive from Component
// (without a virtual base).
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/component.h"

namespace Engine {

template <class T>
T* ComponentCast(Component* c) {
  static_assert(std::is_base_of_v<Component, T>, "ComponentCast is for component classes");
  if (!c) return nullptr;
  // One entry per concrete type seen, found by the type's address: a walk
  // asks this for every component of every object, so a miss must not scan.
  struct Entry {
    const std::type_info* Type = nullptr;
    bool Is = false;
  };
  static constexpr size_t kSlots = 128;  // more concrete types than that share the list below
  static thread_local std::array<Entry, kSlots> table{};
  const std::type_info* type = &typeid(*c);
  size_t slot = (reinterpret_cast<uintptr_t>(type) >> 4) & (kSlots - 1);
  for (size_t probe = 0; probe < kSlots / 4; ++probe, slot = (slot + 1) & (kSlots - 1)) {
    Entry& e = table[slot];
    if (e.Type == type) return e.Is ? static_cast<T*>(c) : nullptr;
    if (e.Type) continue;
    T* cast = dynamic_cast<T*>(c);
    e.Type = type;
    e.Is = cast != nullptr;
    return cast;
  }
  static thread_local std::vector<std::pair<const std::type_info*, bool>> overflow;
  for (const auto& [t, is] : overflow)
    if (t == type) return is ? static_cast<T*>(c) : nullptr;
  T* cast = dynamic_cast<T*>(c);
  overflow.emplace_back(type, cast != nullptr);
  return cast;
}

template <class T>
const T* ComponentCast(const Component* c) {
  return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace Engine
