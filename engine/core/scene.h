#pragma once
// The one loaded scene: its root objects, deferred destruction, per-frame
// component callbacks and scene (re)loading.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"

namespace Engine {

class Scene {
 public:
  static const std::vector<std::unique_ptr<SceneObject>>& Roots();

  // A deep copy of `original` (a scene object or a detached template) with its
  // components, under `parent` (nullptr: the scene root). References between
  // objects and components inside the copied tree point into the copy. The
  // copy's root is named after the original with "(Clone)" appended unless
  // `name` is given.
  static SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr,
                                  const std::string* name = nullptr);
  // A deep copy kept outside the scene (used to build templates).
  static std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original);

  // Destroyed at the end of the frame.
  static void Destroy(SceneObject* object);
  static void Destroy(Component* component);
  // Destroyed now (and its hooks run now).
  static void DestroyImmediate(SceneObject* object);
  // Runs the deferred destroys; the application calls it once per frame.
  static void FlushDestroys();

  // The first component of type T on an active object of the scene, depth first.
  template <class T>
  static T* FindFirst(bool includeInactive = false) {
    for (const auto& root : Roots())
      if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  // A root object by name, or a path "Root/Child".
  static SceneObject* Find(std::string_view path);

  // Scenes are built by code: a loader creates the root objects.
  static void RegisterLoader(std::string name, std::function<void()> build);
  // Loads (or reloads) a scene at the end of the frame: every scene object is
  // destroyed, then the scene's loader runs. Static services survive.
  static void Load(std::string name);
  static void LoadImmediate(std::string name);
  static const std::string& CurrentName();
  static bool LoadPending();
  // Runs a pending load; the application calls it after the destroys.
  static void RunPendingLoad();

  // Destroys every scene object now (tests, shutdown).
  static void Clear();

  // Per-frame work the application loop drives.
  static void RunPendingStarts();
  static void UpdateComponents(float dt);
  static void BroadcastApplicationPause(bool paused);
  static void BroadcastApplicationQuit();

 private:
  friend class SceneObject;
  friend class Component;
  static void AdoptRoot(std::unique_ptr<SceneObject> object, int siblingIndex);
  static std::unique_ptr<SceneObject> ReleaseRoot(SceneObject* object);
  static void QueueStart(Component* component);
  static void RegisterUpdate(Component* component);
  static void DestroyComponentNow(Component* component);
};

}  // namespace Engine
