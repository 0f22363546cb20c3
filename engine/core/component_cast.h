#pragma once
// ComponentCast<T>(component): dynamic_cast for the per-frame walks over
// every component of every object (mesh, layout, canvas groups). A
// dynamic_cast pays a type-name comparison per class level; the answer only
// depends on the component's concrete type, so it is worked out once per
// type and remembered. T must derive from Component.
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
  // A few entries per T (one per concrete type seen); a new type costs one real cast.
  static thread_local std::vector<std::pair<const std::type_info*, bool>> known;
  const std::type_info* type = &typeid(*c);
  for (const auto& [t, is] : known)
    if (t == type) return is ? static_cast<T*>(c) : nullptr;
  T* cast = dynamic_cast<T*>(c);
  known.emplace_back(type, cast != nullptr);
  return cast;
}

template <class T>
const T* ComponentCast(const Component* c) {
  return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace Engine
