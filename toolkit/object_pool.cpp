/*
 * Keeps inactive copies of template objects ready for reuse and tracks which copies are handed
 * out. PreparePool must come first for a template; Get and GetMany then pop free copies, growing
 * the pool when it runs dry, and Return switches a copy off and puts it back. Pools maps a
 * template to its free copies and their holder, while TakenObjectsToTemplateMap leads a taken copy
 * back to its template. Other code may destroy copies, holders or templates, so handles are
 * checked again before use and dead ones are dropped with a log line.
 */
#include "toolkit/object_pool.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "toolkit/orr_assert.h"

namespace Scripts::Orrindale {
namespace {
// Copies made when a pool runs dry: one is handed out at once and nine stay free.
constexpr int kGrowBy = 10;
constexpr size_t kMinTakenSweep = 64;
}  // namespace

ObjectPool::ObjectPool() = default;
// Only the base is copied: the new service starts without pools or taken copies, which stay with
// the source.
ObjectPool::ObjectPool(const ObjectPool& other) : Singleton<ObjectPool>(other) {}
ObjectPool::~ObjectPool() = default;

void ObjectPool::PreparePool(ObjectHandle templ, int count, ObjectHandle parent) {
  Orr::Assert(static_cast<bool>(templ), "Cannot prepare a pool without a template");
  if (!templ) return;
  DropPoolsWithDeadTemplates();
  DropDeadTakenCopies();
  if (Pool* pool = FindLivePool(templ)) {
    ReserveCount(*pool, count);  // the parent argument is ignored for an existing pool
    return;
  }
  Pool pool;
  pool.Template = templ;
  pool.TemplateName = templ->Name();
  Engine::SceneObject* holder = parent.Get();
  // A null id means no parent was given, which is normal; an id whose object is gone is reported.
  if (!parent.Id().IsNull() && (!holder || !holder->IsInScene())) {
    Engine::Log::Error("The parent given for the pool of " + pool.TemplateName +
                       " is gone or not in the scene; the pool keeps its copies itself");
    holder = nullptr;
  }
  if (holder) {
    pool.Parent = holder;
  } else {
    pool.Parent = MakeHolder(pool.TemplateName);
    pool.OwnsParent = true;
  }
  Pool& stored = Pools.insert_or_assign(templ, std::move(pool)).first->second;
  ReserveCount(stored, count);
}

// The copy comes back inactive and is not moved out of the pool's parent; activating and placing
// it is up to the caller.
Engine::SceneObject* ObjectPool::Get(ObjectHandle templ) {
  Orr::Assert(static_cast<bool>(templ));
  if (!templ) return nullptr;
  Pool* pool = FindLivePool(templ);
  if (!pool) {
    Engine::Log::Error("No pool was found for the template " + templ->Name() + "; call PreparePool first");
    return nullptr;
  }
  return GetInternal(*pool);
}

// Appends to outList without clearing it, and adds fewer than needed when copies cannot be made.
void ObjectPool::GetMany(ObjectHandle templ, int needed, std::vector<ObjectHandle>& outList) {
  Orr::Assert(static_cast<bool>(templ));
  if (!templ) return;
  Pool* pool = FindLivePool(templ);
  if (!pool) {
    Engine::Log::Error("No pool was found for the template " + templ->Name() + "; call PreparePool first");
    return;
  }
  for (int i = 0; i < needed; ++i)
    if (Engine::SceneObject* copy = GetInternal(*pool)) outList.emplace_back(copy);
}

void ObjectPool::Return(ObjectHandle copy) {
  Engine::SceneObject* object = copy.Get();
  if (!object) {
    if (copy.Id().IsNull()) {
      Orr::Assert(false);
      return;
    }
    // A handle to a copy someone else destroyed.
    if (TakenObjectsToTemplateMap.erase(copy) > 0)
      Engine::Log::Error("A pooled copy was destroyed before it was returned; it is dropped from the pool");
    else
      Engine::Log::Error("Attempted to return something that was never in the pool. (a destroyed object)");
    return;
  }
  // The copy's own routines end here, whether or not it came from a pool.
  for (const auto& component : object->Components()) component->StopAllRoutines();

  // Only a copy recorded as taken goes on, and the record is erased below, so a second Return of
  // the same copy ends here and cannot list it as free twice.
  auto taken = TakenObjectsToTemplateMap.find(copy);
  if (taken == TakenObjectsToTemplateMap.end()) {
    Engine::Log::Error("Attempted to return something that was never in the pool. " + object->Name());
    return;
  }
  const ObjectHandle templ = taken->second;
  TakenObjectsToTemplateMap.erase(taken);
  if (object->IsDestroyPending()) {
    Engine::Log::Error("A pooled copy of " + object->Name() + " is being destroyed; it is dropped from the pool");
    return;
  }
  auto found = Pools.find(templ);
  // DropPoolsWithDeadTemplates leaves the records of taken copies in place, which is how such a
  // copy gets here.
  if (found == Pools.end()) {
    Engine::Log::Error(object->Name() + " came from a pool whose template was destroyed; the copy is destroyed");
    Engine::Scene::Destroy(object);
    return;
  }
  Pool& pool = found->second;
  EnsureHolder(pool);
  object->SetActive(false);
  object->SetParent(pool.Parent.Get());
  pool.Objects.push_back(copy);
}

void ObjectPool::DelayReturn(ObjectHandle copy, double delay) {
  Engine::SceneObject* self = GetSceneObject();
  if (!self || !self->ActiveInHierarchy()) {
    // A routine cannot run on an inactive service; the copy goes back at once.
    Engine::Log::Warning("The pool service is inactive; a delayed return happens now");
    Return(copy);
    return;
  }
  StartRoutine(DelayReturnRoutine(copy, delay));
}

// Parameters are taken by value so that they live in the coroutine frame across the wait; by then
// the copy may be gone, which Return handles.
Engine::Routine ObjectPool::DelayReturnRoutine(ObjectHandle copy, double delay) {
  co_await Engine::Wait::Seconds(delay);
  Return(copy);
}

void ObjectPool::ReturnAll(std::vector<ObjectHandle>& list) {
  for (const ObjectHandle& copy : list) Return(copy);
  list.clear();
}

const ObjectPool::Pool* ObjectPool::FindPool(ObjectHandle templ) const {
  auto it = Pools.find(templ);
  return it == Pools.end() ? nullptr : &it->second;
}

int ObjectPool::FreeCount(ObjectHandle templ) const {
  const Pool* pool = FindPool(templ);
  if (!pool) return 0;
  int n = 0;
  // Dead handles can stay listed until a later call removes them, so the list size may exceed this
  // count.
  for (const ObjectHandle& h : pool->Objects) n += h ? 1 : 0;
  return n;
}

// desiredCount is a target for free copies, not an amount to add: with 3 free and 5 asked, two are
// made. Taken copies do not count.
void ObjectPool::ReserveCount(Pool& pool, int desiredCount) {
  EnsureHolder(pool);
  // Copies someone else destroyed no longer count as free.
  const size_t before = pool.Objects.size();
  std::erase_if(pool.Objects, [](const ObjectHandle& h) { return !h || h->IsDestroyPending(); });
  if (const size_t dropped = before - pool.Objects.size())
    Engine::Log::Error(fmt::format("{} free copies of {} were destroyed by someone else; they are dropped from the pool",
                                   dropped, pool.TemplateName));
  // The cast keeps the comparison signed: a negative count makes nothing instead of turning into a
  // huge unsigned target.
  while (static_cast<int>(pool.Objects.size()) < desiredCount) {
    Engine::SceneObject* copy = MakeCopy(pool);
    // Without this exit a pool that cannot make copies would loop forever.
    if (!copy) return;
    pool.Objects.emplace_back(copy);
  }
}

Engine::SceneObject* ObjectPool::GetInternal(Pool& pool) {
  EnsureHolder(pool);
  if (TakenObjectsToTemplateMap.size() >= sweepTakenAt_) DropDeadTakenCopies();
  while (true) {
    if (pool.Objects.empty()) {
      for (int i = 0; i < kGrowBy; ++i) {
        Engine::SceneObject* copy = MakeCopy(pool);
        if (!copy) return nullptr;
        pool.Objects.emplace_back(copy);
      }
    }
    const ObjectHandle top = pool.Objects.back();
    pool.Objects.pop_back();
    Engine::SceneObject* copy = top.Get();
    if (!copy || copy->IsDestroyPending()) {
      Engine::Log::Error("A free copy of " + pool.TemplateName +
                         " was destroyed by someone else; it is dropped from the pool");
      continue;
    }
    TakenObjectsToTemplateMap.emplace(top, pool.Template);
    return copy;
  }
}

Engine::SceneObject* ObjectPool::MakeCopy(Pool& pool) {
  Engine::SceneObject* templ = pool.Template.Get();
  Engine::SceneObject* holder = pool.Parent.Get();
  if (!templ || !holder) {
    Engine::Log::Error("The pool of " + pool.TemplateName + " cannot make copies: its template is gone");
    return nullptr;
  }
  Engine::SceneObject* copy = Engine::Scene::Instantiate(*templ, holder);
  copy->SetActive(false);
  return copy;
}

// Live refers to the holder, which is replaced if it was destroyed; the template is not checked
// here.
ObjectPool::Pool* ObjectPool::FindLivePool(const ObjectHandle& templ) {
  auto it = Pools.find(templ);
  if (it == Pools.end()) return nullptr;
  EnsureHolder(it->second);
  return &it->second;
}

void ObjectPool::EnsureHolder(Pool& pool) {
  if (pool.Parent) return;
  Engine::Log::Error("The holder of the pool of " + pool.TemplateName +
                     " was destroyed with its free copies; the pool gets a new holder");
  // Dead handles must go first, since the loop below dereferences h without a check.
  std::erase_if(pool.Objects, [](const ObjectHandle& h) { return !h; });
  pool.Parent = MakeHolder(pool.TemplateName);
  // Set even when the lost parent came from the caller, so that dropping the pool also destroys
  // this new holder.
  pool.OwnsParent = true;
  // Free copies that lived elsewhere join the new holder.
  for (const ObjectHandle& h : pool.Objects) h->SetParent(pool.Parent.Get());
}

Engine::SceneObject* ObjectPool::MakeHolder(const std::string& templateName) {
  return Engine::SceneObject::Create(templateName + "_Pool", GetSceneObject());
}

void ObjectPool::DropPoolsUnder(const Engine::SceneObject& root) {
  for (auto it = Pools.begin(); it != Pools.end();) {
    Pool& pool = it->second;
    if (!pool.Template || !pool.Template->IsChildOf(&root)) {
      ++it;
      continue;
    }
    // Destroyed one by one, because a parent given by the caller is kept and would keep them too.
    for (const ObjectHandle& h : pool.Objects)
      if (Engine::SceneObject* copy = h.Get()) Engine::Scene::Destroy(copy);
    if (Engine::SceneObject* holder = pool.Parent.Get(); holder && pool.OwnsParent) Engine::Scene::Destroy(holder);
    const ObjectHandle templ = it->first;
    // Taken copies are forgotten, not destroyed: a later Return of one stops its routines, logs an
    // error and otherwise leaves it as it is.
    std::erase_if(TakenObjectsToTemplateMap, [&templ](const auto& taken) { return taken.second == templ; });
    it = Pools.erase(it);
  }
}

void ObjectPool::DropPoolsWithDeadTemplates() {
  for (auto it = Pools.begin(); it != Pools.end();) {
    Pool& pool = it->second;
    if (pool.Template) {
      ++it;
      continue;
    }
    int freeCopies = 0;
    for (const ObjectHandle& h : pool.Objects)
      if (Engine::SceneObject* copy = h.Get()) {
        Engine::Scene::Destroy(copy);
        ++freeCopies;
      }
    // The holder goes too unless it still parks a copy that was handed out
    // and not yet moved by its taker.
    if (Engine::SceneObject* holder = pool.Parent.Get(); holder && pool.OwnsParent) {
      bool onlyFreeCopies = true;
      // Destroy above marked the free copies as pending, so a child that is not pending counts as
      // taken: with 10 made and 1 taken but never moved, the holder stays.
      for (const auto& child : holder->Children()) onlyFreeCopies &= child->IsDestroyPending();
      if (onlyFreeCopies) Engine::Scene::Destroy(holder);
    }
    Engine::Log::Error(fmt::format("The template of the pool of {} was destroyed; the pool and its {} free copies are dropped",
                                   pool.TemplateName, freeCopies));
    it = Pools.erase(it);
  }
}

void ObjectPool::DropDeadTakenCopies() {
  std::map<std::string, int> droppedByTemplate;
  for (auto it = TakenObjectsToTemplateMap.begin(); it != TakenObjectsToTemplateMap.end();) {
    if (it->first) {
      ++it;
      continue;
    }
    auto pool = Pools.find(it->second);
    ++droppedByTemplate[pool == Pools.end() ? std::string("a dropped pool") : pool->second.TemplateName];
    it = TakenObjectsToTemplateMap.erase(it);
  }
  for (const auto& [name, count] : droppedByTemplate)
    Engine::Log::Error(fmt::format("{} taken copies of {} were destroyed before they were returned; they are dropped",
                                   count, name));
  // Sweeping again only at twice the number of survivors keeps the cost per Get low: 100 left
  // gives 200, while 10 left gives the minimum of 64.
  sweepTakenAt_ = std::max(kMinTakenSweep, TakenObjectsToTemplateMap.size() * 2);
}

}  // namespace Scripts::Orrindale
