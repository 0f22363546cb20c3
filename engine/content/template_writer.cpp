/*
 * Turns a scene-object tree into template JSON by walking it depth first and comparing each
 * object's rect and component fields with those of freshly made ones. While the walk runs,
 * TreePaths is installed as the current ReferencePathWriter, so a component's own field writing
 * calls back into it for paths. Problems don't stop the walk: they gather in one error list shared
 * with TreePaths, and the result still carries the rest of the JSON.
 */
#include "engine/content/template_writer.h"

#include <optional>

#include <fmt/format.h>

#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "engine/fields/json_fields.h"

namespace Engine::Content {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The path of an object of the tree from its root ("" for the root itself).
std::optional<std::string> PathFrom(const SceneObject& root, const SceneObject* object) {
  // Climbing the parents collects objects leaf first, so the chain is read backwards: for Label
  // under Badge it holds Label, Badge and gives "Badge/Label". Running out of parents without
  // meeting the root means the object is outside the tree.
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = object; o; o = o->Parent()) {
    if (o == &root) {
      std::string path;
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->Name();
      }
      return path;
    }
    chain.push_back(o);
  }
  return std::nullopt;
}

class TreePaths final : public ReferencePathWriter {
 public:
  TreePaths(const SceneObject& root, std::vector<std::string>& errors) : root_(root), errors_(errors) {}
  std::optional<std::string> PathOf(ObjectId id) const override {
    Object* target = ObjectTable::Resolve(id);
    // An id that resolves to nothing is left out without an error, unlike a live target outside
    // the tree.
    if (!target) return std::nullopt;
    const SceneObject* object = dynamic_cast<const SceneObject*>(target);
    if (!object)
      if (auto* component = dynamic_cast<const Component*>(target)) object = component->GetSceneObject();
    auto path = object ? PathFrom(root_, object) : std::nullopt;
    if (!path) {
      errors_.push_back(fmt::format("{}: a reference points outside the template ({})", where,
                                    object ? object->Path() : std::string("not a scene object")));
      return std::nullopt;
    }
    return path;
  }
  std::string where;

 private:
  const SceneObject& root_;
  std::vector<std::string>& errors_;
};

// Negative zero (an inset of 0 doubled and negated) reads as plain zero.
void PlainZeros(ordered_json& value) {
  if (value.is_number_float() && value.get<double>() == 0) value = 0.0;
  else if (value.is_structured())
    for (auto& item : value) PlainZeros(item);
}

// The keys of `value` that differ from `defaults`.
ordered_json Changed(const json& value, const json& defaults) {
  ordered_json out = ordered_json::object();
  for (auto it = value.begin(); it != value.end(); ++it) {
    auto d = defaults.find(it.key());
    if (d == defaults.end() || *d != it.value()) {
      // The trip through text converts json to ordered_json. A value is kept whole: one differing
      // array element brings the entire array along.
      ordered_json item = ordered_json::parse(it.value().dump());
      PlainZeros(item);
      out[it.key()] = std::move(item);
    }
  }
  return out;
}

ordered_json WriteObject(const SceneObject& object, TreePaths& paths, std::vector<std::string>& errors,
                         const std::string& where) {
  ordered_json node = ordered_json::object();
  node["Name"] = object.Name();
  if (!object.ActiveSelf()) node["Active"] = false;
  static const json defaultRect = Fields::ToJson(RectTransform{});
  ordered_json rect = Changed(Fields::ToJson(object.Rect), defaultRect);
  if (!rect.empty()) node["Rect"] = std::move(rect);

  ordered_json components = ordered_json::array();
  for (const auto& component : object.Components()) {
    const std::string type(component->TypeName());
    std::unique_ptr<Component> fresh = ComponentRegistry::Create(type);
    if (!fresh) {
      errors.push_back(where + ": component type '" + type + "' is not registered, so it cannot be read back");
      continue;
    }
    // PathOf puts this label in its error when WriteFields below meets an outside reference, so it
    // must be set first for each component.
    paths.where = where + " " + type;
    json fields = json::object(), defaults = json::object();
    component->WriteFields(fields);
    // A reference the fresh component leaves empty has no key in `defaults`, so a set one is
    // written even when its path is "" for the root.
    fresh->WriteFields(defaults);
    ordered_json entry = {{"Type", type}};
    if (!component->Enabled()) entry["Enabled"] = false;
    ordered_json changed = Changed(fields, defaults);
    if (!changed.empty()) entry["Fields"] = std::move(changed);
    components.push_back(std::move(entry));
  }
  if (!components.empty()) node["Components"] = std::move(components);

  ordered_json children = ordered_json::array();
  for (const auto& child : object.Children())
    if (!child->IsDestroyPending())
      children.push_back(WriteObject(*child, paths, errors, where.empty() ? child->Name() : where + "/" + child->Name()));
  if (!children.empty()) node["Children"] = std::move(children);
  return node;
}

}  // namespace

TemplateWriteResult WriteTemplate(const SceneObject& root) {
  TemplateWriteResult result;
  TreePaths paths(root, result.Errors);
  const ReferencePathWriter* previous = ReferencePathWriter::Current();
  ReferencePathWriter::Current() = &paths;
  result.Json = WriteObject(root, paths, result.Errors, "");
  // The earlier writer comes back because `paths` lives in this call and must not stay reachable
  // after it.
  ReferencePathWriter::Current() = previous;
  return result;
}

}  // namespace Engine::Content
