/*
 * Exercises the life of pooled scene objects: copies of a template are prepared inactive under a
 * holder, handed out by Get, and put back by Return, ReturnAll or DelayReturn. The tests check the
 * pool through its free and taken counts, the parent and active state of the copies, and the
 * logged errors. The later ones destroy copies, holders, templates or the pool itself at awkward
 * moments and check that the bookkeeping recovers. Tests that outlive an object keep an
 * ObjectHandle, which tests false once the object is gone, and run a frame after Scene::Destroy so
 * that the destruction has taken place.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "tests/support/test_support.h"
#include "toolkit/object_pool.h"

namespace {

using Engine::Scene;
using Engine::SceneObject;
using Scripts::Orrindale::ObjectPool;
using ObjectHandle = ObjectPool::ObjectHandle;

// Counts the frames its routine has run.
class Blinker : public Engine::Component {
  VH_COMPONENT(Blinker, Engine::Component)

 public:
  int Ticks = 0;
  void StartBlinking() { StartRoutine(Blink()); }

 private:
  // The loop has no end of its own, so a Ticks that stands still over several frames shows that
  // the routine was stopped from outside. The co_await hands control back once per turn; without
  // it the first run would never return.
  Engine::Routine Blink() {
    while (true) {
      ++Ticks;
      co_await Engine::Wait::NextFrame();
    }
  }
};

// Gives each test a pool on a scene object named Services and a template, Spark, that lives
// outside the scene. The fixture owns the template through spark_, while services_ and pool_ only
// borrow, so they must not be used after a test destroys the service.
class ObjectPoolTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    services_ = SceneObject::Create("Services");
    pool_ = services_->AddComponent<ObjectPool>();
    spark_ = SceneObject::CreateDetached("Spark");
    spark_->AddComponent<Blinker>();
  }

  // Needs a prepared pool, because FindPool gives null for an unknown template and the result is
  // not checked here. The parent is read afresh on each call, so a replaced holder shows up at
  // once.
  SceneObject* Holder() const { return pool_->FindPool(spark_.get())->Parent.Get(); }

  SceneObject* services_ = nullptr;
  ObjectPool* pool_ = nullptr;
  std::unique_ptr<SceneObject> spark_;
};

// The pool registers itself as Instance as soon as the component is added, before any frame. Of
// the 5 prepared copies one is taken, which leaves 4 free; the caller has to activate the copy
// itself.
TEST_F(ObjectPoolTest, PreparedCopiesWaitInactiveUnderTheirHolder) {
  EXPECT_EQ(ObjectPool::Instance(), pool_);
  pool_->PreparePool(spark_.get(), 5);
  SceneObject* holder = Holder();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->Name(), "Spark_Pool");
  EXPECT_EQ(holder->Parent(), services_);
  EXPECT_EQ(holder->ChildCount(), 5);
  for (const auto& copy : holder->Children()) EXPECT_FALSE(copy->ActiveSelf());

  SceneObject* taken = pool_->Get(spark_.get());
  ASSERT_NE(taken, nullptr);
  EXPECT_FALSE(taken->ActiveSelf());  // handed out inactive
  EXPECT_NE(taken->GetComponent<Blinker>(), nullptr);
  EXPECT_EQ(pool_->FreeCount(spark_.get()), 4);
  EXPECT_TRUE(pool_->IsTaken(taken));
}

// Get on an empty pool makes ten copies and hands out one of them, so 9 stay free. The holder
// still counts 10 children because a taken copy stays there until its user moves it.
TEST_F(ObjectPoolTest, AnEmptyPoolGrowsByTen) {
  pool_->PreparePool(spark_.get(), 0);
  EXPECT_EQ(pool_->FreeCount(spark_.get()), 0);
  EXPECT_NE(pool_->Get(spark_.get()), nullptr);
  EXPECT_EQ(pool_->FreeCount(spark_.get()), 9);
  EXPECT_EQ(Holder()->ChildCount(), 10);
}

// The count given to PreparePool is a target for free copies, not a number to add. After 3 of 5
// are taken 2 are free, so 3 are made; the taken ones do not count towards the target.
TEST_F(ObjectPoolTest, PrepareAgainTopsUpOnlyTheFreeCopies) {
  SceneObject* other = SceneObject::Create("Other");
  pool_->PreparePool(spark_.get(), 5);
  for (int i = 0; i < 3; ++i) pool_->Get(spark_.get());
  pool_->PreparePool(spark_.get(), 5, other);  // the parent is ignored for an existing pool
  EXPECT_EQ(pool_->FreeCount(spark_.get()), 5);
  EXPECT_EQ(Holder()->ChildCount(), 8);  // 2 free + 3 new + 3 taken
  EXPECT_EQ(Holder()->Name(), "Spark_Pool");
  EXPECT_EQ(other->ChildCount(), 0);
}

// The given object itself becomes the holder, with no extra pool object between it and the copies.
TEST_F(ObjectPoolTest, AGivenParentHoldsTheCopies) {
  SceneObject* list = SceneObject::Create("List");
  pool_->PreparePool(spark_.get(), 2, list);
  EXPECT_EQ(Holder(), list);
  EXPECT_EQ(list->ChildCount(), 2);
}

// The free list works as a stack. Returning b and then a leaves a on top, so the next two calls to
// Get give a and then b. Return also undoes what the user changed: it deactivates the copy and
// moves it from the row back to the holder.
TEST_F(ObjectPoolTest, ReturnedCopiesGoBackInactiveAndLastReturnedIsReusedFirst) {
  SceneObject* row = SceneObject::Create("Row");
  pool_->PreparePool(spark_.get(), 2);
  SceneObject* a = pool_->Get(spark_.get());
  SceneObject* b = pool_->Get(spark_.get());
  a->SetParent(row);
  a->SetActive(true);
  b->SetParent(row);
  b->SetActive(true);
  pool_->Return(b);
  pool_->Return(a);
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_EQ(a->Parent(), Holder());
  EXPECT_EQ(pool_->TakenCount(), 0u);
  EXPECT_EQ(pool_->Get(spark_.get()), a);
  EXPECT_EQ(pool_->Get(spark_.get()), b);
}

// A second Return finds the copy no longer marked as taken and treats it like an object the pool
// has never seen. If it were listed twice, two later calls to Get would hand the same object to
// two users.
TEST_F(ObjectPoolTest, ReturningTwiceOrAStrangerLogsAndChangesNothing) {
  pool_->PreparePool(spark_.get(), 1);
  SceneObject* copy = pool_->Get(spark_.get());
  TestSupport::LogCapture log;
  pool_->Return(copy);
  EXPECT_TRUE(log.Errors().empty());
  pool_->Return(copy);
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Attempted to return something that was never in the pool. Spark(Clone)"}));
  EXPECT_EQ(pool_->FreeCount(spark_.get()), 1);  // not listed twice

  // A stranger stays where it is, active, but its own routines stop first.
  SceneObject* stranger = SceneObject::Create("Stranger");
  auto* blinker = stranger->AddComponent<Blinker>();
  SceneObject* child = SceneObject::Create("Child", stranger);
  auto* childBlinker = child->AddComponent<Blinker>();
  blinker->StartBlinking();
  childBlinker->StartBlinking();
  log.Clear();
  pool_->Return(stranger);
  EXPECT_TRUE(log.Contains("Attempted to return something that was never in the pool. Stranger"));
  EXPECT_TRUE(stranger->ActiveSelf());
  EXPECT_EQ(stranger->Parent(), nullptr);
  // The ticks are sampled after Return, so whatever ran before it does not matter. Over the next
  // three frames the stranger's count must stay put while its child's grows by exactly three.
  const int ownTicks = blinker->Ticks, childTicks = childBlinker->Ticks;
  Frames(3);
  EXPECT_EQ(blinker->Ticks, ownTicks);          // stopped
  EXPECT_EQ(childBlinker->Ticks, childTicks + 3);  // not the children's
}

// An unprepared template and a null one fail differently: the first is named in the log, the
// second trips an assertion.
TEST_F(ObjectPoolTest, MissingTemplateOrPool) {
  TestSupport::LogCapture log;
  EXPECT_EQ(pool_->Get(spark_.get()), nullptr);
  EXPECT_TRUE(log.Contains("No pool was found for the template Spark"));
  log.Clear();
  EXPECT_EQ(pool_->Get(nullptr), nullptr);
  pool_->PreparePool(nullptr, 3);
  pool_->Return(nullptr);
  // The whole list is compared, so both the order and the absence of further lines count: Get,
  // PreparePool and Return with null log one line each.
  EXPECT_EQ(log.Errors(),
            (std::vector<std::string>{"Assertion Failure", "Cannot prepare a pool without a template", "Assertion Failure"}));
  std::vector<ObjectHandle> out;
  // Without a pool the output vector stays empty instead of being filled with null handles, so a
  // caller can loop over it without checking.
  pool_->GetMany(spark_.get(), 2, out);
  EXPECT_TRUE(out.empty());
}

// Three copies serve the first three requests and the fourth makes the pool grow by ten, so 3 + 10
// = 13 are free once everything is back. ReturnAll also empties the caller's vector, which keeps
// it from returning the same rows again.
TEST_F(ObjectPoolTest, GetManyAndReturnAll) {
  pool_->PreparePool(spark_.get(), 3);
  std::vector<ObjectHandle> rows;
  pool_->GetMany(spark_.get(), 4, rows);  // one more than prepared: the pool grows
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(pool_->TakenCount(), 4u);
  pool_->ReturnAll(rows);
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(pool_->TakenCount(), 0u);
  EXPECT_EQ(pool_->FreeCount(spark_.get()), 13);
}

// The copy counts as taken, and stays active where its user put it, until the delay has run out.
// The half second must end after the third frame and by the seventh, so the frame counts depend on
// the time step of the test engine.
TEST_F(ObjectPoolTest, DelayReturnWaitsGameTime) {
  pool_->PreparePool(spark_.get(), 1);
  SceneObject* copy = pool_->Get(spark_.get());
  copy->SetParent(nullptr);
  copy->SetActive(true);
  pool_->DelayReturn(copy, 0.5);
  Frames(3);
  EXPECT_TRUE(pool_->IsTaken(copy));
  EXPECT_TRUE(copy->ActiveSelf());
  Frames(4);
  EXPECT_FALSE(pool_->IsTaken(copy));
  EXPECT_FALSE(copy->ActiveSelf());
  EXPECT_EQ(copy->Parent(), Holder());
}

// Both prepared copies are taken and destroyed, one to be returned by hand and one by a pending
// delay. Each return logs once and removes its entry, which is why the count reaches 2 and nothing
// stays taken. The last Get has no free copy left and has to grow the pool.
TEST_F(ObjectPoolTest, ATakenCopyDestroyedBySomeoneElseIsDropped) {
  pool_->PreparePool(spark_.get(), 2);
  ObjectHandle copy = pool_->Get(spark_.get());
  ObjectHandle delayed = pool_->Get(spark_.get());
  pool_->DelayReturn(delayed, 0.3);
  Scene::Destroy(copy.Get());
  Scene::Destroy(delayed.Get());
  Frames(1);
  ASSERT_FALSE(copy);
  TestSupport::LogCapture log;
  pool_->Return(copy);
  EXPECT_TRUE(log.Contains("destroyed before it was returned"));
  Frames(5);  // the delayed return finds its copy gone
  EXPECT_EQ(log.Count("destroyed before it was returned"), 2u);
  EXPECT_EQ(pool_->TakenCount(), 0u);
  EXPECT_NE(pool_->Get(spark_.get()), nullptr);  // the pool still works
}

// Scene::Destroy only marks the object, so at the time of Return the copy still exists and looks
// usable. Putting it on the free list would let the next Get hand out an object that vanishes at
// the end of the frame.
TEST_F(ObjectPoolTest, ACopyReturnedWhileBeingDestroyedIsNotReused) {
  pool_->PreparePool(spark_.get(), 1);
  SceneObject* copy = pool_->Get(spark_.get());
  Scene::Destroy(copy);
  TestSupport::LogCapture log;
  pool_->Return(copy);
  EXPECT_TRUE(log.Contains("is being destroyed"));
  Frames(1);
  SceneObject* next = pool_->Get(spark_.get());
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->IsDestroyPending());
}

// Copies that are destroyed and never returned would stay in the taken list for good. PreparePool
// clears them out and reports them in one line with their number, here 3, instead of one line per
// copy.
TEST_F(ObjectPoolTest, TakenCopiesNeverReturnedAreSweptWithOneLine) {
  pool_->PreparePool(spark_.get(), 3);
  for (int i = 0; i < 3; ++i) Scene::Destroy(pool_->Get(spark_.get()));
  Frames(1);
  TestSupport::LogCapture log;
  pool_->PreparePool(spark_.get(), 3);
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"3 taken copies of Spark were destroyed before they were returned; they are dropped"}));
  EXPECT_EQ(pool_->TakenCount(), 0u);
}

// Get takes from the back of the free list, so destroying the second child hits the copy it would
// give out next. It must log, skip the dead entry and go on to the first child.
TEST_F(ObjectPoolTest, AFreeCopyDestroyedBySomeoneElseIsSkipped) {
  pool_->PreparePool(spark_.get(), 2);
  SceneObject* holder = Holder();
  Scene::DestroyImmediate(holder->Child(1));  // the top of the free list
  TestSupport::LogCapture log;
  SceneObject* copy = pool_->Get(spark_.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy, holder->Child(0));
  EXPECT_TRUE(log.Contains("A free copy of Spark was destroyed by someone else"));

  // Now the free list is empty and the only taken copy is dead, so preparing 2 has to make both
  // anew.
  Scene::DestroyImmediate(copy);
  log.Clear();
  pool_->PreparePool(spark_.get(), 2);
  EXPECT_EQ(pool_->FreeCount(spark_.get()), 2);
}

// The taken copy is moved out of the list first, or it would be destroyed along with it. Get then
// finds both the holder and the last free copy gone, makes a holder of the default name and fills
// it. A copy taken before the loss returns to the new holder.
TEST_F(ObjectPoolTest, ADestroyedHolderIsReplaced) {
  SceneObject* list = SceneObject::Create("List");
  pool_->PreparePool(spark_.get(), 2, list);
  ObjectHandle taken = pool_->Get(spark_.get());
  taken->SetParent(nullptr);
  Scene::DestroyImmediate(list);  // takes the free copy with it
  TestSupport::LogCapture log;
  SceneObject* copy = pool_->Get(spark_.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(log.Contains("The holder of the pool of Spark was destroyed"));
  EXPECT_EQ(Holder()->Name(), "Spark_Pool");
  EXPECT_EQ(copy->Parent(), Holder());
  pool_->Return(taken);
  EXPECT_EQ(taken->Parent(), Holder());
}

// The keys are stored as handles before the reset, since the template pointer is gone afterwards.
// Preparing any template, here Spark, notices the loss: 3 copies less 1 taken gives the 2 free
// ones in the message. The taken copy stays with its user until it is returned, and is then
// destroyed because it has no pool to go to.
TEST_F(ObjectPoolTest, ADestroyedTemplateDropsItsPool) {
  auto flame = SceneObject::CreateDetached("Flame");
  pool_->PreparePool(flame.get(), 3);
  ObjectHandle taken = pool_->Get(flame.get());
  ObjectHandle free = pool_->FindPool(flame.get())->Objects.back();
  const ObjectHandle flameKey = flame.get();
  flame.reset();  // the content that owned the template went away

  TestSupport::LogCapture log;
  pool_->PreparePool(spark_.get(), 1);  // any later preparation notices
  EXPECT_TRUE(log.Contains("The template of the pool of Flame was destroyed; the pool and its 2 free copies are dropped"));
  EXPECT_EQ(pool_->FindPool(flameKey), nullptr);
  Frames(1);
  EXPECT_FALSE(free);  // its free copies are destroyed

  log.Clear();
  pool_->Return(taken);
  EXPECT_TRUE(log.Contains("came from a pool whose template was destroyed"));
  Frames(1);
  EXPECT_FALSE(taken);
  EXPECT_EQ(pool_->TakenCount(), 0u);
}

TEST_F(ObjectPoolTest, PoolsOfAnUnloadedWorldGoWithoutAWord) {
  // A world's row template is pooled; the world unloads with a copy still out.
  SceneObject* world = SceneObject::Create("ActiveWorld-Main");
  SceneObject* row = SceneObject::Create("RewardRow", world);
  pool_->PreparePool(row, 2);
  pool_->PreparePool(spark_.get(), 1);
  ObjectHandle taken = pool_->Get(row);
  taken->SetParent(world);
  ObjectHandle free = pool_->FindPool(row)->Objects.back();
  const ObjectHandle rowKey = row;

  TestSupport::LogCapture log;
  // This has to come before the world is destroyed. Once the row template is dead, the next
  // PreparePool would report its pool as lost, as in the test above, and the unload would no
  // longer be silent.
  pool_->DropPoolsUnder(*world);
  Scene::DestroyImmediate(world);
  pool_->PreparePool(spark_.get(), 2);  // a later preparation finds nothing to complain about
  Frames(1);
  // The streamed part runs only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  EXPECT_EQ(pool_->FindPool(rowKey), nullptr);
  EXPECT_FALSE(free);
  EXPECT_FALSE(taken);
  EXPECT_EQ(pool_->TakenCount(), 0u);
  EXPECT_EQ(pool_->FreeCount(spark_.get()), 2) << "a pool of another template stays";
}

// No copy is taken and the holder was made by the pool, so it would be left behind as an empty
// object. Its removal adds no line of its own; the single error is the one about the lost
// template.
TEST_F(ObjectPoolTest, ADroppedPoolTakesItsOwnHolderAlongWhenNothingIsParkedThere) {
  auto smoke = SceneObject::CreateDetached("Smoke");
  pool_->PreparePool(smoke.get(), 2);
  ObjectHandle holder = pool_->FindPool(smoke.get())->Parent;
  smoke.reset();
  TestSupport::LogCapture log;
  pool_->PreparePool(spark_.get(), 1);
  Frames(1);
  EXPECT_FALSE(holder);
  EXPECT_EQ(log.Errors().size(), 1u);
}

// The copy is unparented first because the holder is a child of the service and would take it
// along. The frames then run past the delay, and the pending return must neither act on the
// destroyed pool nor touch the copy.
TEST_F(ObjectPoolTest, DestroyingThePoolServiceMidDelayIsHarmless) {
  pool_->PreparePool(spark_.get(), 1);
  SceneObject* copy = pool_->Get(spark_.get());
  copy->SetParent(nullptr);
  pool_->DelayReturn(copy, 0.2);
  Scene::Destroy(services_);
  Frames(5);
  EXPECT_EQ(ObjectPool::Instance(), nullptr);
  EXPECT_NE(Scene::Find(copy->Name()), nullptr);  // left where the caller put it
}

// Instantiate copies the component but must not copy its lists, or two pools would claim the same
// objects.
TEST_F(ObjectPoolTest, ACopiedServiceStartsWithoutPools) {
  pool_->PreparePool(spark_.get(), 1);
  SceneObject* clone = Scene::Instantiate(*services_);
  auto* clonedPool = clone->GetComponent<ObjectPool>();
  ASSERT_NE(clonedPool, nullptr);
  EXPECT_EQ(clonedPool->FindPool(spark_.get()), nullptr);
  EXPECT_EQ(clonedPool->TakenCount(), 0u);
}

}  // namespace
