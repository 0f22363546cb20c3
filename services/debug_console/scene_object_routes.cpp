#include "services/debug_console/scene_object_routes.h"

#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace Orrindale::Dev {
namespace {

void Collect(const Engine::SceneObject& object, std::string& out) {
  // Escaped as JSON texts: a quote or backslash in a name cannot break the list.
  if (out.size() > 1) out += ", ";
  out += nlohmann::json(object.Name()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  for (int i = 0; i < object.ChildCount(); ++i) Collect(*object.Child(i), out);
}

}  // namespace

void SceneObjectRoutes::ListSceneObjects(DebugRequestContext& context) {
  std::string out = "[";
  for (const auto& root : Engine::Scene::Roots()) Collect(*root, out);
  out += "]";
  context.ContentType = "application/json";
  context.Response = std::move(out);
}

void SceneObjectRoutes::Register() { DebugConsole::AddRoute(ListRoute, ListSceneObjects); }

}  // namespace Orrindale::Dev
