#pragma once
// Writes a scene-object tree as template JSON, the form TemplateBuilder reads
// back: names, active flags, rects, components with their fields and
// children. Only what differs from a fresh object or component is written,
// so the file says what the author chose. References between objects and
// components of the tree are written as paths from its root; sprites, fonts
// and materials by name.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"

namespace Engine::Content {

struct TemplateWriteResult {
  // In the order a person reads it: name, active, rect, components, children.
  nlohmann::ordered_json Json;
  // What cannot be read back: a component type the registry does not know,
  // a reference to an object outside the tree.
  std::vector<std::string> Errors;
};

TemplateWriteResult WriteTemplate(const SceneObject& root);

}  // namespace Engine::Content
