/*
 * Builds a detached object tree from a template's JSON in two passes. The first creates objects
 * and components recursively and only queues the component fields; the second reads the queued
 * fields once the whole tree exists, so a field can refer to an object that appears later in the
 * JSON. Queue entries point into the JSON and the tree, so both must outlive the second pass. Any
 * failure is logged with its place in the tree and makes the whole build return null.
 */
#include "engine/content/template_builder.h"

#include "engine/content/content_package.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/fields/json_fields.h"

namespace Engine::Content {

void TemplateBuilder::Fail(const std::string& where, const std::string& problem) {
  failed_ = true;
  Log::ErrorF("Template '{}' of package `{}` at {}: {}", templateName_, package_.Name(), where.empty() ? "root" : where,
              problem);
}

std::shared_ptr<const SceneObject> TemplateBuilder::Build(const nlohmann::json& root) {
  std::unique_ptr<SceneObject> tree;
  if (!BuildNode(root, nullptr, tree, "") || failed_) return nullptr;
  // The resolver below searches from here, so object paths in fields start at the root of the
  // whole template, not at the node that holds the component.
  root_ = tree.get();

  Fields::ReadContext ctx;
  ctx.What = fmt::format("template '{}'", templateName_);
  ctx.ResolveObjectPath = [this](std::string_view path) -> ObjectId {
    if (path.empty() || path == ".") return root_->Id();
    SceneObject* found = root_->Find(path);
    return found ? found->Id() : ObjectId{};
  };
  for (const auto& p : pending_) {
    // The error count runs on across all entries, so comparing it before and after a read shows
    // which component failed. The loop goes on, so one build reports every bad component.
    int before = ctx.Errors;
    p.Target->ReadFields(*p.Fields, ctx);
    if (ctx.Errors != before) Fail(p.Where, "component fields could not be read (see above)");
  }
  if (failed_) return nullptr;
  return std::shared_ptr<const SceneObject>(tree.release());
}

// With a parent, the new object is created under it and `rootOut` stays untouched. Without one,
// `rootOut` owns the object and the returned pointer only refers to it.
SceneObject* TemplateBuilder::BuildNode(const nlohmann::json& node, SceneObject* parent,
                                        std::unique_ptr<SceneObject>& rootOut, const std::string& where) {
  if (!node.is_object()) {
    Fail(where, "a template node must be a JSON object");
    return nullptr;
  }
  SceneObject* object = nullptr;
  if (auto nested = node.find("Template"); nested != node.end()) {
    if (!nested->is_string()) {
      Fail(where, "\"Template\" must name a template");
      return nullptr;
    }
    std::string name = nested->get<std::string>();
    // This package's templates come first. A "package/name" reference never matches here, since
    // asset names hold no slash, and so goes to the lookup across packages.
    std::shared_ptr<const SceneObject> source =
        package_.Contains("Template", name) ? package_.LoadTemplate(name) : LoadedPackages::FindTemplate(name);
    if (!source) {
      Fail(where, "nested template '" + name + "' cannot be loaded");
      return nullptr;
    }
    // A copy, so the nested template stays as it was and references inside it point into the copy.
    if (parent) {
      object = Scene::Instantiate(*source, parent, &source->Name());
    } else {
      rootOut = Scene::CloneDetached(*source);
      object = rootOut.get();
    }
  } else {
    std::string name = node.value("Name", std::string("GameObject"));
    if (parent) {
      object = SceneObject::Create(name, parent);
    } else {
      rootOut = SceneObject::CreateDetached(name);
      object = rootOut.get();
    }
  }
  if (!BuildInto(*object, node, where)) return nullptr;
  return object;
}

// The order of the steps matters. The name comes first because error places use it, components
// precede overrides so that an override can target them, and children come last, so an override
// path reaches objects of a nested template but not children listed in the same node.
bool TemplateBuilder::BuildInto(SceneObject& object, const nlohmann::json& node, const std::string& where) {
  if (auto name = node.find("Name"); name != node.end()) {
    if (!name->is_string()) {
      Fail(where, "\"Name\" must be text");
      return false;
    }
    object.SetName(name->get<std::string>());
  }
  if (auto active = node.find("Active"); active != node.end()) {
    if (!active->is_boolean()) {
      Fail(where, "\"Active\" must be true or false");
      return false;
    }
    object.SetActive(active->get<bool>());
  }
  if (auto rect = node.find("Rect"); rect != node.end()) {
    Fields::ReadContext ctx;
    ctx.What = fmt::format("template '{}' rect at {}", templateName_, where.empty() ? "root" : where);
    Fields::FromJson(*rect, object.Rect, ctx);
    if (ctx.Errors > 0) {
      Fail(where, "rect settings could not be read");
      return false;
    }
  }
  // The root has an empty place, so its name starts the path: child "Icon" of root "Panel" is
  // reported as "Panel/Icon".
  std::string here = where.empty() ? object.Name() : where;
  if (auto components = node.find("Components"); components != node.end()) {
    if (!components->is_array()) {
      Fail(here, "\"Components\" must be a list");
      return false;
    }
    for (const auto& c : *components) {
      if (!c.is_object() || !c.contains("Type") || !c["Type"].is_string()) {
        Fail(here, "a component needs a \"Type\"");
        return false;
      }
      std::string type = c["Type"];
      std::unique_ptr<Component> component = ComponentRegistry::Create(type);
      if (!component) {
        Fail(here, "unknown component type '" + type + "'");
        return false;
      }
      if (auto enabled = c.find("Enabled"); enabled != c.end() && enabled->is_boolean())
        component->SetEnabled(enabled->get<bool>());
      Component* added = object.AddComponent(std::move(component));
      // Stores the address of the JSON value, not a copy, for the second pass.
      if (auto fields = c.find("Fields"); fields != c.end()) pending_.push_back({added, &*fields, here + " " + type});
    }
  }
  if (auto overrides = node.find("Overrides"); overrides != node.end()) {
    if (!overrides->is_array()) {
      Fail(here, "\"Overrides\" must be a list");
      return false;
    }
    for (const auto& o : *overrides) {
      if (!o.is_object() || !o.contains("Type") || !o["Type"].is_string() || !o.contains("Fields")) {
        Fail(here, "an override needs \"Type\" and \"Fields\"");
        return false;
      }
      std::string path = o.value("Path", std::string());
      // An empty path or "." means this node's own object.
      SceneObject* target = path.empty() || path == "." ? &object : object.Find(path);
      if (!target) {
        Fail(here, "override path '" + path + "' names no object");
        return false;
      }
      Component* component = nullptr;
      // The loop does not stop at a match, so of several matching components the last one is
      // taken.
      for (const auto& existing : target->Components())
        if (ComponentRegistry::IsA(existing->TypeName(), o["Type"].get<std::string>())) component = existing.get();
      if (!component) {
        Fail(here, "override: '" + path + "' has no " + o["Type"].get<std::string>());
        return false;
      }
      // Queued after this node's own component fields, so the override is read later and has the
      // last word.
      pending_.push_back({component, &o["Fields"], here + "/" + path});
    }
  }
  if (auto children = node.find("Children"); children != node.end()) {
    if (!children->is_array()) {
      Fail(here, "\"Children\" must be a list");
      return false;
    }
    for (size_t i = 0; i < children->size(); ++i) {
      const auto& childNode = (*children)[i];
      // A child without a name is labelled by its index, such as "#2", to keep error places
      // distinct.
      std::string childName = childNode.is_object() ? childNode.value("Name", std::string("#") + std::to_string(i))
                                                    : std::to_string(i);
      // Stays empty, because BuildNode fills it only when there is no parent.
      std::unique_ptr<SceneObject> unused;
      if (!BuildNode(childNode, &object, unused, here + "/" + childName)) return false;
    }
  }
  return true;
}

}  // namespace Engine::Content
