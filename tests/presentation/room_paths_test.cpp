// Walkers on room paths: position, facing and animation per frame, pausing,
// the tap reaction, one-point paths and the path choice.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <random>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "presentation/room_paths.h"
#include "tests/presentation/presentation_fixture.h"
#include "tests/support/test_support.h"

namespace {
using namespace Scripts;

class RoomPathsTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Random::InitState(7);
    RoomManager::Calls().GamesScreenHidden = [this] { return paused; };
    auto* roomObject = Engine::SceneObject::Create("Room");
    room = roomObject->AddComponent<Room>();
    room->WalkSpeed = 500;  // 50 units a frame at the tests' 0.1 s frames
    layer = Engine::SceneObject::Create("Layer", roomObject);
    walker = Engine::SceneObject::Create("Walker", roomObject);
    auto* figure = Engine::SceneObject::Create("Figure", walker);
    graphic = figure->AddComponent<Engine::SkeletonGraphic>();
    ASSERT_TRUE(graphic->Initialize(PresentationTest::Vidling()));
    graphic->GetSkeleton()->SetSkin("vid_a");
    button = Engine::SceneObject::Create("Tap", figure)->AddComponent<Orrindale::OrrButton>();
    bubble = Engine::SceneObject::Create("ClickMeButton", walker);
    bubble->SetActive(false);
  }
  void TearDown() override {
    RoomManager::Calls() = {};
    EngineTest::TearDown();
  }
  RoomPathConfig* Point(float x, float y, float z, float stop) {
    auto* o = Engine::SceneObject::Create(fmt::format("P{}", path.Positions.size()), room->GetSceneObject());
    o->Rect.AnchoredPosition = {x, y};
    auto* p = o->AddComponent<RoomPathConfig>();
    p->ZDistance = z;
    p->MinAmountOfTimeToStop = p->MaxAmountOfTimeToStop = stop;
    p->LayerToParentToOnceReached = layer;
    path.Positions.emplace_back(p);
    return p;
  }
  void Walk(bool tappable = true) {
    RoomManager::ClickHandler onClick;
    if (tappable) onClick = [this](RoomManager&) { ++taps; };
    routine = room->StartRoutine(manager.GoDownPath("vid_1", walker, graphic, &path, onClick, "vid_a"));
  }
  std::string Anim() {
    auto* e = graphic->GetAnimationState()->GetCurrent(0);
    return e ? e->Name() : "-";
  }
  // "x,y,z facing anim" after the frame.
  std::string Row() {
    const auto& r = walker->Rect;
    return fmt::format("{:g},{:g},{:g} {} {}", r.AnchoredPosition.x, r.AnchoredPosition.y, r.LocalZ,
                       graphic->GetSkeleton()->ScaleX < 0 ? "right" : "left", Anim());
  }
  std::vector<std::string> Trace(int frames) {
    std::vector<std::string> rows;
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      rows.push_back(Row());
    }
    return rows;
  }

  Room* room = nullptr;
  Engine::SceneObject* layer = nullptr;
  Engine::SceneObject* walker = nullptr;
  Engine::SceneObject* bubble = nullptr;
  Engine::SkeletonGraphic* graphic = nullptr;
  Orrindale::OrrButton* button = nullptr;
  RoomPath path;
  RoomManager manager;
  Engine::RoutineHandle routine;
  bool paused = false;
  int taps = 0;
};

using Rows = std::vector<std::string>;

TEST_F(RoomPathsTest, WalksAThreePointPath) {
  Point(0, 0, 0, 0.2f)->ShowClickBubble = true;
  RoomPathConfig* middle = Point(100, 40, 10, 0.2f);
  Point(0, 40, 10, 0);
  int arrived = 0, departed = 0;
  middle->OnArrive += [&](const std::string& arg) { arrived += arg.empty() ? 1 : 100; };
  middle->OnDepart += [&] { ++departed; };
  Walk();
  EXPECT_EQ(walker->Parent(), layer);
  EXPECT_TRUE(bubble->ActiveSelf());  // waiting at the first point
  // The walk is along x and z together (z is depth); y follows the progress in z.
  EXPECT_EQ(Trace(11), (Rows{
                           "0,0,0 right -",  // the first stop's 0.2 s
                           "49.7519,19.9007,4.97519 right WalkLoop",
                           "99.5037,39.8015,9.95037 right WalkLoop",
                           "100,40,10 right WalkLoop",  // clamped onto the point, never past it
                           "100,40,10 left IdleLoop",   // arrived: unmirrored, the idle stop
                           "100,40,10 left IdleLoop",
                           "50,40,10 left WalkLoop",    // same depth: y is the destination's at once
                           "0,40,10 left WalkLoop",
                           "0,40,10 left IdleLoop",     // the last point, no stop
                           "0,40,10 left IdleLoop",
                           "0,40,10 left IdleLoop",
                       }));
  EXPECT_FALSE(bubble->ActiveSelf());
  EXPECT_EQ(arrived, 1);
  EXPECT_EQ(departed, 1);
  EXPECT_FALSE(routine.IsRunning());
  EXPECT_EQ(graphic->GetSkeleton()->GetSkin()->Name(), "vid_a");
}

TEST_F(RoomPathsTest, PausesInIdleWhileAWindowIsOpenAndResumesWhereItStood) {
  Point(0, 0, 0, 0);
  Point(200, 0, 0, 0);
  Walk();
  Trace(3);
  const std::string before = Row();
  EXPECT_EQ(before, "150,0,0 right WalkLoop");  // no first stop: the first step came at once
  paused = true;
  EXPECT_EQ(Trace(3), (Rows{"150,0,0 right IdleLoop", "150,0,0 right IdleLoop", "150,0,0 right IdleLoop"}));
  paused = false;
  EXPECT_EQ(Trace(2), (Rows{"200,0,0 right WalkLoop", "200,0,0 left IdleLoop"}));
}

TEST_F(RoomPathsTest, FirstTapCutsTheStopGesturesAndHeadsForTheEnd) {
  Point(0, 0, 0, 0);
  Point(100, 0, 0, 5)->FlipXWhileStopped = true;
  Point(300, 0, 0, 0);
  Point(-100, 0, 0, 0.1f);
  Walk();
  Trace(4);
  EXPECT_EQ(Row(), "100,0,0 right IdleLoop");  // stopped at the second point, mirrored by the flag
  button->OnClick.Invoke();
  button->OnClick.Invoke();  // a second tap does nothing
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(manager.Clicked);
  Frames(1);
  const std::string gesture = Anim();
  EXPECT_TRUE(gesture == "Dab" || gesture == "Wave") << gesture;
  Frames(gesture == "Dab" ? 15 : 20);
  EXPECT_EQ(Anim(), "WalkLoop");
  // Straight for the last point from where it stood, facing left.
  const Rows rows = Trace(4);
  EXPECT_EQ(rows[0], "0,0,0 left WalkLoop");
  EXPECT_EQ(rows[2], "-100,0,0 left WalkLoop");
  EXPECT_EQ(rows[3], "-100,0,0 left IdleLoop");
  Trace(3);
  EXPECT_FALSE(routine.IsRunning());
}

TEST_F(RoomPathsTest, AOnePointPathEndsAtOnce) {
  Point(30, 10, 2, 1);
  Walk(false);
  EXPECT_FALSE(routine.IsRunning());
  EXPECT_EQ(walker->Parent(), layer);
  EXPECT_EQ(graphic->GetSkeleton()->GetSkin()->Name(), "vid_a");
}

TEST_F(RoomPathsTest, NonLoopingArrivalIsFollowedByIdle) {
  Point(0, 0, 0, 0);
  RoomPathConfig* stop = Point(50, 0, 0, 3);
  stop->PossibleAnimationsToPlay = {{"Cheer", false}};
  Walk();
  Trace(2);
  EXPECT_EQ(Anim(), "Cheer");
  Trace(6);
  EXPECT_EQ(Anim(), "IdleLoop");
}

TEST_F(RoomPathsTest, AWalkBetweenHeightsFloatCannotHoldEndsAndFreesItsFigure) {
  // 401.43 - 469.41 has no exact float: the walk must still arrive.
  Point(0, 401.43f, 0, 0);
  Point(0, -469.41f, 0, 0);
  Point(80, -469.41f, 30, 0);
  Point(80, 12.07f, 55.13f, 0);
  Walk(false);
  Frames(30);
  EXPECT_FALSE(routine.IsRunning());
  EXPECT_EQ(Row(), "80,12.07,55.13 left IdleLoop");
}

TEST(StepAlongPathTest, EveryWalkBetweenTwoDecimalPointsLandsOnItsDestination) {
  // Random points placed to the hundredth, walked at a frame's step of a
  // fast and a slow walker; the walk must land exactly on the destination
  // within the frames its floor length needs.
  std::mt19937 random(20260101);
  std::uniform_int_distribution<int> hundredths(-100000, 100000);
  auto coordinate = [&] { return static_cast<float>(hundredths(random)) / 100.f; };
  std::vector<std::pair<Engine::Vector3, Engine::Vector3>> walks = {
      {{0, 401.43f, 0}, {0, -469.41f, 0}},      // a height only
      {{10, 401.43f, 5}, {10, -469.41f, 5.0004f}},  // a height and a depth below the interpolation's threshold
      {{0, 401.43f, 0}, {250, -469.41f, 120.5f}},
  };
  for (int i = 0; i < 2000; ++i) {
    Engine::Vector3 from{coordinate(), coordinate(), coordinate()};
    Engine::Vector3 to{coordinate(), coordinate(), coordinate()};
    if (i % 3 == 0) to.x = from.x, to.z = from.z;  // straight up or down
    if (i % 3 == 1) to.z = from.z;                 // along one depth
    walks.emplace_back(from, to);
  }
  int stuck = 0;
  for (const float step : {300.f / 60, 500.f * 0.1f}) {
    for (const auto& [from, to] : walks) {
      const float floor = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.z - from.z) * (to.z - from.z));
      const int frames = static_cast<int>(std::ceil(floor / step)) + 1;
      Engine::Vector3 at = from;
      for (int f = 0; f < frames && !(at == to); ++f) at = StepAlongPath(from, to, at, step);
      if (!(at == to)) {
        ++stuck;
        ADD_FAILURE() << fmt::format("({},{},{}) to ({},{},{}) at step {} stopped at ({},{},{})", from.x, from.y, from.z,
                                     to.x, to.y, to.z, step, at.x, at.y, at.z);
        if (stuck > 5) return;
      }
    }
  }
}

TEST(PathTypeTest, GivesFreePathsUpToTheLimit) {
  PathType type;
  type.MaxNumManagersOnPaths = 1;
  type.Paths.resize(2);
  RoomPath* first = type.GetPath();
  ASSERT_NE(first, nullptr);
  first->Occupied = true;
  EXPECT_EQ(type.GetPath(), nullptr);
  type.MaxNumManagersOnPaths = 2;
  RoomPath* second = type.GetPath();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  second->Occupied = true;
  EXPECT_EQ(type.GetPath(), nullptr);  // all occupied
  first->Occupied = false;
  EXPECT_EQ(type.GetPath(), first);
  type.MaxNumManagersOnPaths = 0;
  EXPECT_EQ(type.GetPath(), nullptr);
  PathType empty;
  empty.MaxNumManagersOnPaths = 3;
  EXPECT_EQ(empty.GetPath(), nullptr);
}

}  // namespace
