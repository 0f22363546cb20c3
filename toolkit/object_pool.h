#pragma once
// ObjectPool: inactive copies of scene-object templates, reused instead of
// created and destroyed (effects, cards, list rows, walkers).
//
// Call PreparePool for a template (while a screen or world initialises)
// before Get. A copy is handed out inactive, still under its pool's holder:
// the caller positions, fills, re-parents and activates it, and gives it back
// with Return (or DelayReturn, a routine on the pool). A pool grows by 10
// copies when it runs dry; its free list is a stack, so the copy returned last
// is reused first. Pools live as long as the pool service.
//
// Everything is held by handle. A template, a holder or a copy destroyed by
// someone else is noticed and dropped with an error line: a pool whose
// template is gone is dropped with its free copies, a pool whose holder is gone
// gets a new holder, dead copies leave the free list and the taken map.
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "toolkit/singleton.h"

namespace Scripts::Orrindale {

class ObjectPool : public Singleton<ObjectPool> {
  VH_COMPONENT(ObjectPool, Singleton<ObjectPool>)

 public:
  using ObjectHandle = Engine::Handle<Engine::SceneObject>;

  struct Pool {
    ObjectHandle Template;
    ObjectHandle Parent;                // holder of the free copies
    std::vector<ObjectHandle> Objects;  // free copies; the back is the top
    bool OwnsParent = false;            // the holder was made by the pool service
    std::string TemplateName;           // for messages once the template is gone
  };

  ObjectPool();
  // A copy of the service (a cloned template) starts with no pools.
  ObjectPool(const ObjectPool& other);
  ~ObjectPool() override;

  // Makes sure the template has a pool holding at least `count` free copies.
  // Without `parent` the copies are kept under a new "<template>_Pool" object
  // below the pool service; an existing pool keeps its holder.
  void PreparePool(ObjectHandle templ, int count, ObjectHandle parent = {});
  // One copy (inactive), or nullptr when the template has no pool.
  Engine::SceneObject* Get(ObjectHandle templ);
  // Appends `needed` copies to `outList`.
  void GetMany(ObjectHandle templ, int needed, std::vector<ObjectHandle>& outList);
  // Gives a copy back: its own components' routines stop, it is deactivated
  // and moved under its pool's holder.
  void Return(ObjectHandle copy);
  // Return after `delay` seconds of game time.
  void DelayReturn(ObjectHandle copy, double delay);
  // Return for each element in order, then clears the list.
  void ReturnAll(std::vector<ObjectHandle>& list);

  // The pools whose template lies below `root` go, with their free copies and
  // without a word: what a world unloads with it is meant to go. Copies still
  // taken are left to their takers.
  void DropPoolsUnder(const Engine::SceneObject& root);

  // Inspection, for tools and tests.
  const Pool* FindPool(ObjectHandle templ) const;
  int FreeCount(ObjectHandle templ) const;
  size_t TakenCount() const { return TakenObjectsToTemplateMap.size(); }
  bool IsTaken(ObjectHandle copy) const { return TakenObjectsToTemplateMap.contains(copy); }

 private:
  void ReserveCount(Pool& pool, int desiredCount);
  Engine::SceneObject* GetInternal(Pool& pool);
  Engine::SceneObject* MakeCopy(Pool& pool);
  Pool* FindLivePool(const ObjectHandle& templ);
  // A new holder for a pool whose holder was destroyed.
  void EnsureHolder(Pool& pool);
  Engine::SceneObject* MakeHolder(const std::string& templateName);
  void DropPoolsWithDeadTemplates();
  void DropDeadTakenCopies();
  Engine::Routine DelayReturnRoutine(ObjectHandle copy, double delay);

  std::unordered_map<ObjectHandle, Pool> Pools;
  // Node memory for the taken map is recycled, so taking and returning copies
  // allocates nothing once the pool is warm.
  std::pmr::unsynchronized_pool_resource takenMemory_;
  std::pmr::unordered_map<ObjectHandle, ObjectHandle> TakenObjectsToTemplateMap{&takenMemory_};
  size_t sweepTakenAt_ = 64;
};

}  // namespace Scripts::Orrindale
