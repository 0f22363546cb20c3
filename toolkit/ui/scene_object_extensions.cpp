/*
 * Null-tolerant helpers for searching, clearing and moving scene objects. Lookups pass to the
 * object itself, destruction goes through the scene, and movement works on world positions.
 */
#include "toolkit/ui/scene_object_extensions.h"

#include <cmath>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_math.h"

namespace Scripts::Orrindale {

Engine::SceneObject* SceneObjectExtensions::GetChild(Engine::SceneObject* object, std::string_view name) {
  return object ? object->FindDescendant(name) : nullptr;
}

std::string SceneObjectExtensions::GetHierarchyPath(const Engine::SceneObject* object) {
  return object ? object->Path() : std::string();
}

void SceneObjectExtensions::DestroyAllChildren(Engine::SceneObject* parent,
                                               const std::function<bool(Engine::SceneObject*)>& ignorer) {
  if (!parent) return;
  // Destruction waits for the end of the frame, so the list can be walked here while its children
  // are being marked.
  for (const auto& child : parent->Children())
    if (!ignorer || !ignorer(child.get())) Engine::Scene::Destroy(child.get());
}

void SceneObjectExtensions::DestroyImmediateAllChildren(Engine::SceneObject* parent) {
  if (!parent) return;
  while (parent->ChildCount() > 0) Engine::Scene::DestroyImmediate(parent->Child(parent->ChildCount() - 1));
}

void SceneObjectExtensions::MoveTowards(Engine::SceneObject* object, Engine::Vector3 target, float amount) {
  if (!object) return;
  const Engine::Vector3 now = Engine::RectMath::GetWorldPosition(*object);
  const Engine::Vector3 d = target - now;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A target within reach is set exactly, which prevents overshooting; the zero test also keeps
  // the division below valid.
  if (length <= amount || length == 0) {
    Engine::RectMath::SetWorldPosition(*object, target);
    return;
  }
  // With a distance of 10 and an amount of 4, the object covers 0.4 of the way.
  Engine::RectMath::SetWorldPosition(*object, now + d * (amount / length));
}

}  // namespace Scripts::Orrindale
