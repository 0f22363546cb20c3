#pragma once
// Handle<T> fields in templates: an object path inside the template
// ("" or "." is the template root); a component handle takes the first
// component of that type on the named object.
#include <string>
#include <type_traits>

#include "engine/core/scene_object.h"
#include "engine/fields/json_fields.h"

namespace Engine::Fields {

template <class T>
struct Codec<Handle<T>> {
  static bool Read(const Json& j, Handle<T>& out, ReadContext& ctx, std::string_view path) {
    if (j.is_null()) {
      out.Reset();
      return true;
    }
    if (!j.is_string()) {
      ctx.Fail(path, "expected an object path");
      return false;
    }
    if (!ctx.ResolveObjectPath) {
      ctx.Fail(path, "object references can only be read inside a template");
      return false;
    }
    const auto& text = j.get_ref<const std::string&>();
    ObjectId id = ctx.ResolveObjectPath(text);
    auto* object = static_cast<SceneObject*>(ObjectTable::Resolve(id));
    if (!object) {
      ctx.Fail(path, "no object at path \"" + text + "\"");
      return false;
    }
    if constexpr (std::is_same_v<T, SceneObject>) {
      out = Handle<T>(object);
    } else {
      T* component = object->GetComponent<T>();
      if (!component) {
        ctx.Fail(path, "the object at \"" + text + "\" has no " + std::string(T::StaticTypeName));
        return false;
      }
      out = Handle<T>(component);
    }
    return true;
  }
  static void Write(const Handle<T>& h, Json& out, const WriteOptions&) {
    const ReferencePathWriter* writer = ReferencePathWriter::Current();
    auto path = writer ? writer->PathOf(h.Id()) : std::nullopt;
    out = path ? Json(*path) : Json(nullptr);
  }
};

}  // namespace Engine::Fields
