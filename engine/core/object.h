#pragma once
// Every scene object and component is an Engine::Object with an id in the
// object table. Handles resolve ids through the table, so a handle to a
// destroyed object reads as empty instead of dangling.
#include <cstdint>
#include <functional>

namespace Engine {

struct ObjectId {
  uint32_t Index = 0;
  uint32_t Generation = 0;  // 0 means "no object"
  constexpr bool IsNull() const { return Generation == 0; }
  constexpr bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object();
  // A copy is a new object with its own id.
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  ObjectId Id() const { return id_; }

 private:
  ObjectId id_;
};

// Main-thread table of live objects: index -> (object, generation).
class ObjectTable {
 public:
  static ObjectId Register(Object* object);
  static void Unregister(ObjectId id);
  static Object* Resolve(ObjectId id);
  static size_t LiveCount();
};

}  // namespace Engine

template <>
struct std::hash<Engine::ObjectId> {
  size_t operator()(const Engine::ObjectId& id) const noexcept {
    return (static_cast<uint64_t>(id.Generation) << 32) ^ id.Index;
  }
};
