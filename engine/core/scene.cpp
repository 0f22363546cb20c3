/*
 * Owns the root objects and runs the life of a scene: building it with a named loader, copying
 * subtrees, starting and updating components, and tearing down. Destroys, starts and scene loads
 * can be queued, to be carried out when FlushDestroys, RunPendingStarts or RunPendingLoad is
 * called. The queues hold handles rather than owning pointers, so an entry whose target died
 * earlier reads as empty and is skipped. A change of scene passes through Clear, which removes the
 * old roots before the new loader runs.
 */
#include "engine/core/scene.h"

#include <map>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/routine.h"

namespace Engine {
namespace {

struct SceneState {
  std::vector<std::unique_ptr<SceneObject>> Roots;
  std::vector<Handle<SceneObject>> PendingObjectDestroys;
  std::vector<Handle<Component>> PendingComponentDestroys;
  std::vector<Handle<Component>> PendingStarts;
  std::vector<Handle<Component>> Updaters;
  std::map<std::string, std::function<void()>, std::less<>> Loaders;
  std::string CurrentName;
  std::optional<std::string> PendingLoad;
};

SceneState& State() {
  static SceneState s;
  return s;
}

// Visits an object before its children. With activeOnly, an inactive object cuts off its whole
// subtree. The callback must not add or remove components or children, because the loops iterate
// over the live lists.
template <class F>
void ForEachComponent(SceneObject& object, bool activeOnly, F&& f) {
  if (activeOnly && !object.ActiveInHierarchy()) return;
  for (const auto& c : object.Components()) f(*c);
  for (const auto& child : object.Children()) ForEachComponent(*child, activeOnly, f);
}

// Gathers handles first so that the hooks called afterwards are free to change the tree.
void CollectComponents(std::vector<Handle<Component>>& out, bool activeOnly) {
  for (const auto& root : State().Roots)
    ForEachComponent(*root, activeOnly, [&](Component& c) { out.emplace_back(&c); });
}

}  // namespace

const std::vector<std::unique_ptr<SceneObject>>& Scene::Roots() { return State().Roots; }

// A negative or too large index appends: with three roots, -1 and 7 both insert at 3, while 1
// inserts before the second root. Marking the object as in the scene is left to the caller.
void Scene::AdoptRoot(std::unique_ptr<SceneObject> object, int siblingIndex) {
  auto& roots = State().Roots;
  const size_t at =
      siblingIndex < 0 || static_cast<size_t>(siblingIndex) > roots.size() ? roots.size() : static_cast<size_t>(siblingIndex);
  roots.insert(roots.begin() + static_cast<long>(at), std::move(object));
}

std::unique_ptr<SceneObject> Scene::ReleaseRoot(SceneObject* object) {
  auto& roots = State().Roots;
  for (size_t i = 0; i < roots.size(); ++i) {
    if (roots[i].get() == object) {
      auto owned = std::move(roots[i]);
      roots.erase(roots.begin() + static_cast<long>(i));
      return owned;
    }
  }
  return nullptr;
}

void Scene::QueueStart(Component* component) { State().PendingStarts.emplace_back(component); }
void Scene::RegisterUpdate(Component* component) { State().Updaters.emplace_back(component); }

// The copy of one subtree; its Awake runs after the whole tree is built and remapped.
class SceneCloner {
 public:
  // Builds the copy without attaching it, and records old id to new id for objects and components.
  // A component that cannot be copied gets no entry in the map.
  static std::unique_ptr<SceneObject> Clone(const SceneObject& source, ReferenceRemap& remap) {
    std::unique_ptr<SceneObject> copy = SceneObject::CreateDetached(source.Name());
    copy->activeSelf_ = source.activeSelf_;
    copy->Rect = source.Rect;
    remap.Ids[source.Id()] = copy->Id();
    for (const auto& c : source.components_) {
      std::unique_ptr<Component> clone = c->CloneComponent();
      if (!clone) {
        Log::Error("Component " + std::string(c->TypeName()) + " on " + source.Name() + " cannot be copied; left out");
        continue;
      }
      clone->owner_ = copy.get();
      remap.Ids[c->Id()] = clone->Id();
      copy->components_.push_back(std::move(clone));
    }
    for (const auto& child : source.children_) {
      std::unique_ptr<SceneObject> childCopy = Clone(*child, remap);
      childCopy->parent_ = copy.get();
      copy->children_.push_back(std::move(childCopy));
    }
    return copy;
  }
  // A second pass, because a component may refer to an object that is copied after it; the id map
  // must be complete first.
  static void Remap(SceneObject& object, const ReferenceRemap& remap) {
    for (const auto& c : object.components_) c->RemapReferences(remap);
    for (const auto& child : object.children_) Remap(*child, remap);
  }
};

std::unique_ptr<SceneObject> Scene::CloneDetached(const SceneObject& original) {
  ReferenceRemap remap;
  std::unique_ptr<SceneObject> copy = SceneCloner::Clone(original, remap);
  SceneCloner::Remap(*copy, remap);
  return copy;
}

SceneObject* Scene::Instantiate(const SceneObject& original, SceneObject* parent, const std::string* name) {
  ReferenceRemap remap;
  std::unique_ptr<SceneObject> copy = SceneCloner::Clone(original, remap);
  SceneCloner::Remap(*copy, remap);
  // Without a given name, "Coin" becomes "Coin(Clone)".
  copy->SetName(name ? *name : original.Name() + "(Clone)");
  SceneObject* raw = copy.get();
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(copy));
    // The copy takes the parent's state, so a copy placed under a template stays out of the scene.
    raw->SetInScene(parent->inScene_);
  } else {
    AdoptRoot(std::move(copy), -1);
    raw->SetInScene(true);
  }
  raw->RefreshActiveInHierarchy();
  return raw;
}

void Scene::Destroy(SceneObject* object) {
  if (!object || object->destroyPending_) return;
  // The flag makes a repeated Destroy do nothing, so the object is queued once.
  object->destroyPending_ = true;
  State().PendingObjectDestroys.emplace_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  State().PendingComponentDestroys.emplace_back(component);
}

// Disables the component and stops its routines before OnDestroy, which is skipped if it was not
// awoken. The list is searched after the hooks, since they may have changed it.
void Scene::DestroyComponentNow(Component* component) {
  SceneObject* owner = component->owner_;
  if (owner) owner->RunDisable(*component);
  Routines::StopAllOwnedBy(component->Id());
  if (component->awoken_) component->OnDestroy();
  if (!owner) return;
  auto& list = owner->components_;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == component) {
      // Moved out first so that the destructor runs when the list no longer holds the component.
      auto doomed = std::move(list[i]);
      list.erase(list.begin() + static_cast<long>(i));
      return;  // doomed is deleted here
    }
  }
}

class SceneDestroyer {
 public:
  // Works in two passes, so the object's components are disabled before the first OnDestroy;
  // children follow their parent. Setting destroying_ first makes a nested DestroyImmediate on the
  // same object return. Sizes are read again on each step because hooks may change the lists.
  static void Hooks(SceneObject& object) {
    object.destroying_ = true;
    for (size_t i = 0; i < object.components_.size(); ++i) object.RunDisable(*object.components_[i]);
    for (size_t i = 0; i < object.components_.size(); ++i) {
      Component& c = *object.components_[i];
      Routines::StopAllOwnedBy(c.Id());
      if (c.awoken_) c.OnDestroy();
    }
    for (size_t i = 0; i < object.children_.size(); ++i) Hooks(*object.children_[i]);
  }
};

void Scene::DestroyImmediate(SceneObject* object) {
  if (!object || object->destroying_) return;
  // An object with neither a parent nor a place in the scene is not held by Roots, so there is no
  // owner here to take it from.
  if (!object->parent_ && !object->inScene_) {
    Log::Error("DestroyImmediate on a template root is not allowed: " + object->Name());
    return;
  }
  Handle<SceneObject> guard(object);
  SceneDestroyer::Hooks(*object);
  if (!guard) return;  // a hook already removed it
  std::unique_ptr<SceneObject> owned = object->DetachFromParent();
  owned.reset();
}

void Scene::FlushDestroys() {
  SceneState& s = State();
  // Destroys queued by OnDestroy hooks run in the same flush.
  while (!s.PendingObjectDestroys.empty() || !s.PendingComponentDestroys.empty()) {
    // The index loop also reaches components queued by hooks during the loop, where iterators
    // could be invalidated by growth.
    for (size_t i = 0; i < s.PendingComponentDestroys.size(); ++i)
      if (Component* c = s.PendingComponentDestroys[i].Get()) DestroyComponentNow(c);
    s.PendingComponentDestroys.clear();
    // Swap out the batch: hooks may queue more, which the next pass handles.
    std::vector<Handle<SceneObject>> batch;
    batch.swap(s.PendingObjectDestroys);
    for (auto& h : batch)
      if (SceneObject* o = h.Get()) DestroyImmediate(o);
  }
}

// For "UI/Menu/Play", the root "UI" is asked for "Menu/Play". The first root with a matching name
// decides the result; a later root of the same name is not searched.
SceneObject* Scene::Find(std::string_view path) {
  const size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (const auto& root : State().Roots) {
    if (root->Name() != rootName) continue;
    if (slash == std::string_view::npos) return root.get();
    return root->Find(path.substr(slash + 1));
  }
  return nullptr;
}

void Scene::RegisterLoader(std::string name, std::function<void()> build) { State().Loaders[std::move(name)] = std::move(build); }

// Remembers one name, so a second call before RunPendingLoad replaces the first.
void Scene::Load(std::string name) { State().PendingLoad = std::move(name); }

void Scene::LoadImmediate(std::string name) {
  SceneState& s = State();
  // Reset before the teardown and the loader, so that a Load requested by either stays pending.
  s.PendingLoad.reset();
  Clear();
  // Set before the lookup: an unknown name still becomes the current one, with an empty scene.
  s.CurrentName = name;
  auto it = s.Loaders.find(name);
  if (it == s.Loaders.end()) {
    Log::Error("No scene named " + name);
    return;
  }
  it->second();
}

const std::string& Scene::CurrentName() { return State().CurrentName; }
bool Scene::LoadPending() { return State().PendingLoad.has_value(); }

void Scene::RunPendingLoad() {
  if (!State().PendingLoad) return;
  std::string name = *State().PendingLoad;
  LoadImmediate(std::move(name));
}

void Scene::Clear() {
  SceneState& s = State();
  while (!s.Roots.empty()) DestroyImmediate(s.Roots.back().get());
  // Emptied after the roots are gone, because their hooks may have queued more.
  s.PendingObjectDestroys.clear();
  s.PendingComponentDestroys.clear();
  s.PendingStarts.clear();
  s.Updaters.clear();
  Routines::Clear();
}

void Scene::RunPendingStarts() {
  auto& pending = State().PendingStarts;
  // Components queued by a Start are handled in this same pass. One that is inactive now leaves
  // the queue with started_ still false.
  for (size_t i = 0; i < pending.size(); ++i) {
    Component* c = pending[i].Get();
    if (!c || c->started_ || !c->IsActiveAndEnabled()) continue;
    // Set before the call, so a second entry for the same component is skipped.
    c->started_ = true;
    c->Start();
  }
  pending.clear();
}

void Scene::UpdateComponents(float dt) {
  auto& updaters = State().Updaters;
  // Components registered during this pass get their first Update in the next one.
  const size_t count = updaters.size();
  bool anyDead = false;
  for (size_t i = 0; i < count; ++i) {
    Component* c = updaters[i].Get();
    if (!c) {
      anyDead = true;
      continue;
    }
    if (c->started_ && c->IsActiveAndEnabled() && !c->destroyPending_) c->Update(dt);
  }
  // Empty handles are removed after the loop so that the indexes do not shift during it.
  if (anyDead) std::erase_if(updaters, [](const Handle<Component>& h) { return !h; });
}

void Scene::BroadcastApplicationPause(bool paused) {
  std::vector<Handle<Component>> targets;
  CollectComponents(targets, true);
  // Checked again here because an earlier hook may have destroyed or disabled the component.
  for (auto& h : targets)
    if (Component* c = h.Get(); c && c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
}

void Scene::BroadcastApplicationQuit() {
  std::vector<Handle<Component>> targets;
  CollectComponents(targets, true);
  for (auto& h : targets)
    if (Component* c = h.Get(); c && c->IsActiveAndEnabled()) c->OnApplicationQuit();
}

}  // namespace Engine
