#pragma once
// Finding, naming and clearing children of scene objects.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace Engine {
class SceneObject;
}

namespace Scripts::Orrindale {

class SceneObjectExtensions {
 public:
  // The first descendant named `name`, depth first (a child before its own
  // children, a child's whole subtree before the next child); never `object` itself.
  static Engine::SceneObject* GetChild(Engine::SceneObject* object, std::string_view name);
  // "Root/Child/Object".
  static std::string GetHierarchyPath(const Engine::SceneObject* object);
  // Destroys every direct child the ignorer does not keep, at the end of the frame.
  static void DestroyAllChildren(Engine::SceneObject* parent,
                                 const std::function<bool(Engine::SceneObject*)>& ignorer = nullptr);
  static void DestroyImmediateAllChildren(Engine::SceneObject* parent);
  // Moves the object's world position towards `target` by at most `amount`.
  static void MoveTowards(Engine::SceneObject* object, Engine::Vector3 target, float amount);
};

}  // namespace Scripts::Orrindale
