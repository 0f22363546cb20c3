#pragma once
// The template-field operations VH_COMPONENT generates, built on the record's
// one field list: JSON reading and writing, and remapping references after a
// copy. Handle<T> fields are written in templates as object paths inside the
// template ("Panel/Title"); a component handle names the object holding it.
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/fields/json_fields.h"

namespace Engine {

class Component;
class SceneObject;

// Original object or component id -> its copy's id, for one Instantiate.
struct ReferenceRemap {
  std::unordered_map<ObjectId, ObjectId> Ids;
  ObjectId Map(ObjectId id) const {
    auto it = Ids.find(id);
    return it == Ids.end() ? id : it->second;
  }
};

// Set while a tree is written out as a template (TemplateWriter): references
// are then written as paths inside the tree instead of being left out.
class ReferencePathWriter {
 public:
  virtual ~ReferencePathWriter() = default;
  // The path of the object `id` names (the object holding it, for a
  // component); none for an empty reference.
  virtual std::optional<std::string> PathOf(ObjectId id) const = 0;
  static const ReferencePathWriter*& Current() {
    thread_local const ReferencePathWriter* current = nullptr;
    return current;
  }
};

namespace Detail {

template <class T>
std::unique_ptr<Component> CloneAs(const T& self) {
  if constexpr (std::is_copy_constructible_v<T>) {
    return std::make_unique<T>(self);
  } else {
    static_assert(sizeof(T) == 0, "components must be copyable to be instantiated");
  }
}

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {};

template <class F>
void RemapValue(F& value, const ReferenceRemap& remap) {
  if constexpr (IsHandle<F>::value) {
    value = F::FromId(remap.Map(value.Id()));
  } else if constexpr (Fields::Detail::IsVector<F>::value) {
    for (auto& item : value) RemapValue(item, remap);
  } else if constexpr (Fields::Record<F>) {
    value.VisitFields([&](const char*, auto& field) { RemapValue(field, remap); });
  }
}

template <class T, class Self>
void ReadOwnFields(Self& self, const nlohmann::json& json, Fields::ReadContext& ctx) {
  if constexpr (Fields::OwnsFields<T>) {
    if (!json.is_object()) return;
    T::VisitFieldsOf(static_cast<T&>(self), [&](const char* name, auto& field) {
      auto it = json.find(name);
      if (it != json.end()) Fields::ReadValue(*it, field, ctx, name);
    });
  }
}

template <class T, class Self>
void WriteOwnFields(const Self& self, nlohmann::json& json) {
  if constexpr (Fields::OwnsFields<T>) {
    T::VisitFieldsOf(static_cast<const T&>(self), [&](const char* name, const auto& field) {
      if constexpr (IsHandle<std::remove_cvref_t<decltype(field)>>::value) {
        if (const ReferencePathWriter* writer = ReferencePathWriter::Current())
          if (auto path = writer->PathOf(field.Id())) json[name] = *path;
      } else {
        // Templates are read by people: enumerations by name.
        Fields::WriteOptions options;
        options.EnumsAsNames = ReferencePathWriter::Current() != nullptr;
        Fields::WriteValue(field, json[name], options);
      }
    });
  }
}

template <class T, class Self>
void RemapOwnFields(Self& self, const ReferenceRemap& remap) {
  if constexpr (Fields::OwnsFields<T>) {
    T::VisitFieldsOf(static_cast<T&>(self), [&](const char*, auto& field) { RemapValue(field, remap); });
  }
}

}  // namespace Detail
}  // namespace Engine
