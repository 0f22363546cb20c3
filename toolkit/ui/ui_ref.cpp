/*
 * Finds the object for a widget field, preferring the parent over its descendants; a null parent
 * gives nullptr.
 */
#include "toolkit/ui/ui_ref.h"

#include "toolkit/ui/scene_object_extensions.h"

namespace Scripts::Orrindale {

Engine::SceneObject* UiRef::FindTarget(Engine::SceneObject* parent, std::string_view id) {
  if (!parent) return nullptr;
  if (parent->Name() == id) return parent;
  return SceneObjectExtensions::GetChild(parent, id);
}

}  // namespace Scripts::Orrindale
