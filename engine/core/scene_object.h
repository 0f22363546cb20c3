#pragma once
// SceneObject: a named node of the scene tree with a RectTransform and
// components. Sibling order is draw order.
//
// Objects live either in the scene (created with Create or Instantiate, owned
// by their parent or the scene root) or detached, as templates held by the
// content system (CreateDetached). Detached objects never run hooks.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_cast.h"
#include "engine/core/rect_transform.h"

namespace Engine {

class SceneObject final : public Object {
 public:
  // A new object in the scene, under `parent` or at the root.
  static SceneObject* Create(std::string name, SceneObject* parent = nullptr);
  // A new template tree outside the scene.
  static std::unique_ptr<SceneObject> CreateDetached(std::string name);
  ~SceneObject() override;

  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool IsInScene() const { return inScene_; }
  bool IsDestroyPending() const { return destroyPending_; }

  SceneObject* Parent() const { return parent_; }
  // Moves this object under `parent` (nullptr: the scene root) at `siblingIndex`
  // (-1: last). Detached templates can only be re-parented inside their own tree.
  void SetParent(SceneObject* parent, int siblingIndex = -1);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  SceneObject* Child(int index) const;
  const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(-1); }
  bool IsChildOf(const SceneObject* ancestor) const;  // true for itself too
  // Direct child by name, or nullptr.
  SceneObject* FindChild(std::string_view name) const;
  // Descendant by "a/b/c" path relative to this object, or nullptr.
  SceneObject* Find(std::string_view path) const;
  // Depth-first search of every descendant (not itself) by name.
  SceneObject* FindDescendant(std::string_view name) const;
  // "Root/Child/This" for messages.
  std::string Path() const;

  RectTransform Rect;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* AddComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = CastTo<T>(c.get()); t && !c->destroyPending_) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy() && inScene_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy() && inScene_) return;
    for (const auto& c : components_)
      if (auto* t = CastTo<T>(c.get()); t && !c->destroyPending_) out.push_back(t);
    for (const auto& child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

 private:
  // Lookups run every frame (layout, mesh, rect maths): component classes
  // use the remembered cast; interfaces outside the component tree the real one.
  template <class T>
  static T* CastTo(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
      return ComponentCast<T>(c);
    else
      return dynamic_cast<T*>(c);
  }

  explicit SceneObject(std::string name);
  friend class Scene;
  friend class SceneCloner;
  friend class SceneDestroyer;
  friend class Component;

  bool ComputeActiveInHierarchy() const;
  // Recomputes the cached active-in-hierarchy flag of this subtree and runs
  // the hooks of components whose state changed.
  void RefreshActiveInHierarchy();
  void RunAwake(Component& c);
  void RunEnable(Component& c);
  void RunDisable(Component& c);
  std::unique_ptr<SceneObject> DetachFromParent();
  void SetInScene(bool inScene);

  std::string name_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool inScene_ = false;
  bool destroyPending_ = false;
  bool destroying_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace Engine

#include "engine/core/reference_codec.h"
