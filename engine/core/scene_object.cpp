/*
 * Keeps the ownership tree of named objects and decides when their components' hooks run. Each
 * object caches whether it is active in the hierarchy. When SetActive or SetParent changes
 * something, RefreshActiveInHierarchy compares that cache with the current state and calls Awake,
 * OnEnable or OnDisable for the difference. A parent owns its children and Scene owns the roots,
 * so a move takes the unique_ptr out of one list and puts it in another. Objects outside the scene
 * compute as inactive, which keeps their hooks from running.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace Engine {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Children first, then components; hooks already ran in DestroyImmediate.
  children_.clear();
  // Without the explicit clears components_ would go first, since members are destroyed in reverse
  // order of declaration.
  components_.clear();
}

SceneObject* SceneObject::Create(std::string name, SceneObject* parent) {
  std::unique_ptr<SceneObject> object(new SceneObject(std::move(name)));
  SceneObject* raw = object.get();
  if (parent) {
    raw->parent_ = parent;
    raw->inScene_ = parent->inScene_;
    parent->children_.push_back(std::move(object));
  } else {
    raw->inScene_ = true;
    Scene::AdoptRoot(std::move(object), -1);
  }
  // Needs parent_ and inScene_ from above. A plain assignment is enough because a new object has
  // no components with hooks to run.
  raw->activeInHierarchy_ = raw->ComputeActiveInHierarchy();
  return raw;
}

std::unique_ptr<SceneObject> SceneObject::CreateDetached(std::string name) {
  return std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
}

// Reads the parent's cached flag instead of walking up the tree, so a parent has to be refreshed
// before its children.
bool SceneObject::ComputeActiveInHierarchy() const {
  return activeSelf_ && inScene_ && (!parent_ || parent_->activeInHierarchy_);
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void SceneObject::RefreshActiveInHierarchy() {
  const bool now = ComputeActiveInHierarchy();
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    // Loops by index because a hook may add components and reallocate the vector; the component
    // itself stays put on the heap.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      if (now) {
        RunAwake(c);
        // Awake may have deactivated this object, so the flag is read again.
        if (c.enabled_ && activeInHierarchy_) RunEnable(c);
      } else {
        RunDisable(c);
        Routines::StopAllOwnedBy(c.Id());
      }
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActiveInHierarchy();
}

void SceneObject::RunAwake(Component& c) {
  if (c.awoken_ || !activeInHierarchy_) return;
  // Set before the call, so a nested activation from inside Awake cannot run it twice.
  c.awoken_ = true;
  if (c.wantsUpdate_) Scene::RegisterUpdate(&c);
  c.Awake();
}

void SceneObject::RunEnable(Component& c) {
  if (c.enabledCalled_ || !c.awoken_ || c.destroyPending_) return;
  c.enabledCalled_ = true;
  c.OnEnable();
  // Queued on enabling until the component has started.
  if (!c.started_) Scene::QueueStart(&c);
}

// Runs OnDisable only to match an earlier OnEnable, so repeated calls do nothing.
void SceneObject::RunDisable(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  c.OnDisable();
}

// Takes ownership and sets owner_ before any hook can use it. On an inactive object the hooks wait
// for RefreshActiveInHierarchy.
Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  Component* raw = component.get();
  raw->owner_ = this;
  components_.push_back(std::move(component));
  if (activeInHierarchy_) {
    RunAwake(*raw);
    if (raw->enabled_ && activeInHierarchy_) RunEnable(*raw);
  }
  return raw;
}

SceneObject* SceneObject::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

int SceneObject::SiblingIndex() const {
  const auto& siblings = parent_ ? parent_->children_ : Scene::Roots();
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  auto& siblings = parent_ ? parent_->children_ : const_cast<std::vector<std::unique_ptr<SceneObject>>&>(Scene::Roots());
  if (!parent_ && !inScene_) return;  // a detached template root has no siblings
  const int from = SiblingIndex();
  const int last = static_cast<int>(siblings.size()) - 1;
  // A negative or too large index means last. Moving A to 2 in [A, B, C] leaves [B, C] after the
  // erase, and inserting at 2 gives [B, C, A].
  const int to = index < 0 || index > last ? last : index;
  if (from == to) return;
  auto self = std::move(siblings[static_cast<size_t>(from)]);
  siblings.erase(siblings.begin() + from);
  siblings.insert(siblings.begin() + to, std::move(self));
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (const auto& child : children_)
    if (child->name_ == name) return child.get();
  return nullptr;
}

SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty() && current) {
    const size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    // Empty and "." segments stay on the current object, so "a//b" and "./a/b" both reach b, and
    // an empty path returns this object.
    if (!segment.empty() && segment != ".") current = current->FindChild(segment);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<SceneObject*>(current);
}

SceneObject* SceneObject::FindDescendant(std::string_view name) const {
  for (const auto& child : children_) {
    if (child->name_ == name) return child.get();
    if (SceneObject* found = child->FindDescendant(name)) return found;
  }
  return nullptr;
}

std::string SceneObject::Path() const {
  if (!parent_) return name_;
  return parent_->Path() + "/" + name_;
}

// Hands ownership to the caller; dropping the result would destroy the object and its subtree.
std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
  if (parent_) {
    auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i].get() == this) {
        auto self = std::move(siblings[i]);
        siblings.erase(siblings.begin() + static_cast<long>(i));
        parent_ = nullptr;
        return self;
      }
    }
    return nullptr;
  }
  if (inScene_) return Scene::ReleaseRoot(this);
  return nullptr;  // a detached root is owned by whoever created it
}

void SceneObject::SetParent(SceneObject* parent, int siblingIndex) {
  if (parent == parent_ && siblingIndex < 0) return;
  if (parent && parent->IsChildOf(this)) {
    Log::Error("Cannot parent " + name_ + " under itself or its own child");
    return;
  }
  const bool targetInScene = parent ? parent->inScene_ : true;
  if (targetInScene != inScene_) {
    Log::Error("Cannot move " + name_ + " between the scene and a template");
    return;
  }
  if (!parent_ && !inScene_) {
    Log::Error("Cannot re-parent the root of a template: " + name_);
    return;
  }
  std::unique_ptr<SceneObject> self = DetachFromParent();
  if (!self) return;
  if (parent) {
    parent_ = parent;
    auto& siblings = parent->children_;
    // The size is taken after detaching, so for a move within the same parent the index counts the
    // other siblings only.
    const size_t at = siblingIndex < 0 || static_cast<size_t>(siblingIndex) > siblings.size()
                          ? siblings.size()
                          : static_cast<size_t>(siblingIndex);
    siblings.insert(siblings.begin() + static_cast<long>(at), std::move(self));
  } else {
    Scene::AdoptRoot(std::move(self), siblingIndex);
  }
  RefreshActiveInHierarchy();
}

// Changes the flag alone; activeInHierarchy_ and the hooks follow only at the next
// RefreshActiveInHierarchy.
void SceneObject::SetInScene(bool inScene) {
  inScene_ = inScene;
  for (auto& child : children_) child->SetInScene(inScene);
}

}  // namespace Engine
