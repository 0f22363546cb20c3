/*
 * Gives each Object an id made of a slot index and a generation, and turns ids back into pointers.
 * The constructors register and the destructor unregisters, so a stale id resolves to null instead
 * of a dead object. The table has no lock, so threads must not use it at the same time.
 */
#include "engine/core/object.h"

#include <vector>

namespace Engine {
namespace {

struct Slot {
  Object* Target = nullptr;
  uint32_t Generation = 1;
};

struct Table {
  std::vector<Slot> Slots{Slot{}};  // index 0 is never used
  std::vector<uint32_t> Free;
  size_t Live = 0;
};

Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

ObjectId ObjectTable::Register(Object* object) {
  Table& t = TheTable();
  uint32_t index;
  if (!t.Free.empty()) {
    // A reused slot keeps the generation raised by Unregister. If slot 5 is freed at generation 1,
    // its next object gets {5, 2}, and the old id {5, 1} no longer resolves.
    index = t.Free.back();
    t.Free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.Slots.size());
    t.Slots.push_back(Slot{});
  }
  t.Slots[index].Target = object;
  ++t.Live;
  return ObjectId{index, t.Slots[index].Generation};
}

void ObjectTable::Unregister(ObjectId id) {
  Table& t = TheTable();
  if (id.IsNull() || id.Index >= t.Slots.size()) return;
  Slot& slot = t.Slots[id.Index];
  // Makes a repeated call with the same id harmless; otherwise the index would enter Free twice
  // and two objects would share a slot.
  if (slot.Generation != id.Generation) return;
  slot.Target = nullptr;
  // Skip generation 0, which marks the empty id.
  slot.Generation = slot.Generation + 1 == 0 ? 1 : slot.Generation + 1;
  t.Free.push_back(id.Index);
  --t.Live;
}

Object* ObjectTable::Resolve(ObjectId id) {
  Table& t = TheTable();
  if (id.IsNull() || id.Index >= t.Slots.size()) return nullptr;
  const Slot& slot = t.Slots[id.Index];
  return slot.Generation == id.Generation ? slot.Target : nullptr;
}

size_t ObjectTable::LiveCount() { return TheTable().Live; }

Object::Object() : id_(ObjectTable::Register(this)) {}
// A copy needs its own id, since with a shared one its destructor would unregister the original.
Object::Object(const Object&) : id_(ObjectTable::Register(this)) {}
Object::~Object() { ObjectTable::Unregister(id_); }

}  // namespace Engine
