#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "tests/support/test_support.h"

namespace {

using Engine::Routine;
using Engine::SceneObject;
namespace Wait = Engine::Wait;

class Runner : public Engine::Component {
 public:
  std::vector<std::string> Trace;
  bool Flag = false;
  std::string Tag = "x";

  Routine Steps() {
    Trace.push_back("start");
    co_await Wait::NextFrame();
    Trace.push_back("frame");
    co_await Wait::Seconds(1.0);
    Trace.push_back("1s");
    co_await Wait::Until([this] { return Flag; });
    Trace.push_back("flag");
  }
  Routine Child() {
    Trace.push_back("child-start");
    co_await Wait::Seconds(0.5);
    Trace.push_back("child-end");
  }
  Routine Parent() {
    Trace.push_back("parent-start");
    co_await Child();
    Trace.push_back("parent-end");
  }
  Routine Instant() {
    Trace.push_back("instant");
    co_return;
  }
  Routine ParentOfInstant() {
    co_await Instant();
    Trace.push_back("after-instant");
  }
  Routine RealTime() {
    co_await Wait::RealSeconds(1.0);
    Trace.push_back("real");
  }
  Routine Forever() {
    for (;;) {
      Trace.push_back("tick");
      co_await Wait::NextFrame();
    }
  }
  Routine StopsItself() {
    Trace.push_back("before");
    StopAllRoutines();
    co_await Wait::NextFrame();
    Trace.push_back("never");
  }
};

class RoutineTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    FrameTime = 0.25f;
    EngineTest::SetUp();
    object = SceneObject::Create("Owner");
    runner = object->AddComponent<Runner>();
  }
  SceneObject* object = nullptr;
  Runner* runner = nullptr;
};

TEST_F(RoutineTest, RunsSynchronouslyToFirstWaitThenByFrameTimeAndPredicate) {
  runner->StartRoutine(runner->Steps());
  EXPECT_EQ(runner->Trace, (std::vector<std::string>{"start"}));
  Frames(1);
  EXPECT_EQ(runner->Trace.back(), "frame");
  Frames(3);  // 0.75 s of the second
  EXPECT_EQ(runner->Trace.back(), "frame");
  Frames(1);
  EXPECT_EQ(runner->Trace.back(), "1s");
  Frames(5);
  EXPECT_EQ(runner->Trace.back(), "1s");
  runner->Flag = true;
  Frames(1);
  EXPECT_EQ(runner->Trace.back(), "flag");
  EXPECT_EQ(Engine::Routines::Count(), 0u);
}

TEST_F(RoutineTest, AWaitWhoseConditionAlreadyHoldsStillTakesAFrame) {
  runner->Flag = true;
  struct Once : Engine::Component {
    std::vector<std::string>* Trace = nullptr;
    bool* Flag = nullptr;
    Routine Run() {
      Trace->push_back("before");
      co_await Wait::Until([flag = Flag] { return *flag; });
      Trace->push_back("after");
    }
  };
  auto* once = object->AddComponent<Once>();
  once->Trace = &runner->Trace;
  once->Flag = &runner->Flag;
  once->StartRoutine(once->Run());
  EXPECT_EQ(runner->Trace, (std::vector<std::string>{"before"}));
  Frames(1);
  EXPECT_EQ(runner->Trace, (std::vector<std::string>{"before", "after"}));
}

TEST_F(RoutineTest, ScaledWaitsFollowTimeScaleButRealWaitsDoNot) {
  Engine::Time::SetTimeScale(0.5f);
  runner->StartRoutine(runner->Child());
  runner->StartRoutine(runner->RealTime());
  Frames(3);  // 0.75 real s, 0.375 scaled s
  EXPECT_EQ(runner->Trace, (std::vector<std::string>{"child-start"}));
  Frames(1);  // 1.0 real, 0.5 scaled
  EXPECT_EQ(runner->Trace, (std::vector<std::string>{"child-start", "child-end", "real"}));
  Engine::Time::SetTimeScale(1);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineWaitsForItsEnd) {
  runner->StartRoutine(runner->Parent());
  EXPECT_EQ(runner->Trace, (std::vector<std::string>{"parent-start", "child-start"}));
  Frames(2);
  EXPECT_EQ(runner->Trace.back(), "child-end");
  Frames(1);
  EXPECT_EQ(runner->Trace.back(), "parent-end");

  runner->Trace.clear();
  runner->StartRoutine(runner->ParentOfInstant());
  EXPECT_EQ(runner->Trace, (std::vector<std::string>{"instant", "after-instant"}))
      << "a routine that ends at once does not cost a frame";
}

TEST_F(RoutineTest, OwnerDestroyedMidWayStopsTheRoutine) {
  runner->StartRoutine(runner->Forever());
  Frames(2);
  EXPECT_EQ(runner->Trace.size(), 3u);
  Engine::Scene::Destroy(object);
  Frames(3);  // must not resume on a dead owner (AddressSanitizer checks the access)
  EXPECT_EQ(Engine::Routines::Count(), 0u);
}

TEST_F(RoutineTest, DeactivationAndStopAllEndRoutines) {
  auto handle = runner->StartRoutine(runner->Forever());
  EXPECT_TRUE(handle.IsRunning());
  object->SetActive(false);
  EXPECT_FALSE(handle.IsRunning());
  object->SetActive(true);

  handle = runner->StartRoutine(runner->Forever());
  auto other = runner->StartRoutine(runner->Child());
  runner->StopAllRoutines();
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_FALSE(other.IsRunning());

  runner->Trace.clear();
  runner->StartRoutine(runner->StopsItself());
  Frames(2);
  EXPECT_EQ(runner->Trace, (std::vector<std::string>{"before"}));
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
  TestSupport::LogCapture log;
  object->SetActive(false);
  auto handle = runner->StartRoutine(runner->Forever());
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_TRUE(runner->Trace.empty());
  EXPECT_TRUE(log.Contains("inactive"));
}

TEST_F(RoutineTest, WaitForAHandleStartedElsewhere) {
  struct Waiter : Engine::Component {
    Engine::RoutineHandle Target;
    bool Done = false;
    Routine Watch() {
      co_await Wait::For(Target);
      Done = true;
    }
  };
  auto* waiter = object->AddComponent<Waiter>();
  waiter->Target = runner->StartRoutine(runner->Child());
  waiter->StartRoutine(waiter->Watch());
  Frames(1);
  EXPECT_FALSE(waiter->Done);
  waiter->Target.Stop();
  Frames(1);
  EXPECT_TRUE(waiter->Done) << "a stopped routine counts as ended";
}

}  // namespace
