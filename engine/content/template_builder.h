#pragma once
// Builds a template (prefab) from its JSON into a detached scene-object tree.
//
//   {"Name": "Card", "Active": true, "Rect": {"SizeDelta": [300, 420]},
//    "Components": [{"Type": "Image", "Enabled": true, "Fields": {"Sprite": "panel_card"}}],
//    "Children": [
//      {"Name": "Title", ...},
//      {"Template": "Badge", "Name": "Badge", "Rect": {...},
//       "Overrides": [{"Path": "Label", "Type": "TextLabel", "Fields": {"Text": "New"}}]}]}
//
// Objects are all created first and fields read afterwards, so a field can
// name any object of the template by path from its root ("Title",
// "Badge/Label", "" for the root), including objects of nested templates and
// objects that come later in the file. A component field names the object
// holding the component.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"

namespace Engine::Content {

class ContentPackage;

class TemplateBuilder {
 public:
  TemplateBuilder(ContentPackage& package, std::string templateName)
      : package_(package), templateName_(std::move(templateName)) {}
  // Nullptr, with every problem logged, when the template cannot be built.
  std::shared_ptr<const SceneObject> Build(const nlohmann::json& root);

 private:
  struct PendingFields {
    Component* Target;
    const nlohmann::json* Fields;
    std::string Where;
  };
  // Builds `node` under `parent`, or as the detached root into `rootOut` when `parent` is null.
  SceneObject* BuildNode(const nlohmann::json& node, SceneObject* parent, std::unique_ptr<SceneObject>& rootOut,
                         const std::string& where);
  bool BuildInto(SceneObject& object, const nlohmann::json& node, const std::string& where);
  void Fail(const std::string& where, const std::string& problem);

  ContentPackage& package_;
  std::string templateName_;
  std::vector<PendingFields> pending_;
  SceneObject* root_ = nullptr;
  bool failed_ = false;
};

}  // namespace Engine::Content
