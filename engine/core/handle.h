#pragma once
// Handle<T>: a weak, generation-checked reference to a scene object or
// component. Anything that may outlive its target (tweens, routines,
// callbacks, pools, static events) holds one instead of a raw pointer.
#include <type_traits>

#include "engine/core/object.h"

namespace Engine {

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) : id_(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Handle(const Handle<U>& other) : id_(other.Id()) {}

  // Adopts an id whose object is checked to be a T (nullptr id otherwise).
  static Handle FromId(ObjectId id) {
    Handle h;
    if (dynamic_cast<T*>(ObjectTable::Resolve(id))) h.id_ = id;
    return h;
  }

  T* Get() const { return static_cast<T*>(ObjectTable::Resolve(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }

  bool operator==(const Handle& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  ObjectId id_;
};

}  // namespace Engine

template <class T>
struct std::hash<Engine::Handle<T>> {
  size_t operator()(const Engine::Handle<T>& h) const noexcept { return std::hash<Engine::ObjectId>{}(h.Id()); }
};
