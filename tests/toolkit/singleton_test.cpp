/*
 * Compares two kinds of scene-wide single instances. Both register when their component wakes, and
 * the latest one wins. Singleton accepts a newcomer silently and clears the registration only when
 * the registered object goes; WorldSingleton logs an error and clears it whichever one is
 * destroyed. Instance only reads the stored pointer, while TryInstance searches the scene when it
 * is empty and stores what it finds.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "tests/support/test_support.h"
#include "toolkit/singleton.h"
#include "toolkit/world_singleton.h"

namespace {

using Engine::Scene;
using Engine::SceneObject;

// An override of Awake has to call the base version, which does the registering. The counter shows
// that waking happens once, during AddComponent.
class Economy : public Scripts::Orrindale::Singleton<Economy> {
 public:
  int AwakeCalls = 0;
  void Awake() override {
    Singleton::Awake();
    ++AwakeCalls;
  }
};

class Missions : public Scripts::Orrindale::WorldSingleton<Missions> {};

using SingletonTest = TestSupport::EngineTest;

TEST_F(SingletonTest, RegistersWhenCreatedAndANewerOneWins) {
  EXPECT_EQ(Economy::Instance(), nullptr);
  auto* first = SceneObject::Create("Economy")->AddComponent<Economy>();
  EXPECT_EQ(Economy::Instance(), first);  // set on creation, before any frame
  EXPECT_EQ(first->AwakeCalls, 1);

  TestSupport::LogCapture log;
  SceneObject* secondObject = SceneObject::Create("Economy2");
  auto* second = secondObject->AddComponent<Economy>();
  EXPECT_EQ(Economy::Instance(), second);
  EXPECT_TRUE(log.Errors().empty());

  // Destroying the older one leaves the newer registered.
  Scene::Destroy(first->GetSceneObject());
  Frames(1);
  EXPECT_EQ(Economy::Instance(), second);

  Scene::DestroyImmediate(secondObject);
  EXPECT_EQ(Economy::Instance(), nullptr);
}

// Destroying the registered object does not fall back to the older one by itself: Instance stays
// empty until TryInstance searches.
TEST_F(SingletonTest, TryInstanceFindsAnObjectInTheScene) {
  SceneObject* a = SceneObject::Create("A");
  auto* older = a->AddComponent<Economy>();
  SceneObject* b = SceneObject::Create("B");
  b->AddComponent<Economy>();
  Scene::DestroyImmediate(b);  // the registered one goes; the older one is still there
  EXPECT_EQ(Economy::Instance(), nullptr);
  EXPECT_EQ(Economy::TryInstance(), older);
  EXPECT_EQ(Economy::Instance(), older);  // stored
}

// A component on an inactive object does not wake, and the search passes over it too. Activating
// the object wakes it, and that registers it without a search.
TEST_F(SingletonTest, TryInstanceWithNothingInTheSceneStaysEmpty) {
  EXPECT_EQ(Economy::TryInstance(), nullptr);
  // An object on an inactive object has not been created yet.
  SceneObject* hidden = SceneObject::Create("Hidden");
  hidden->SetActive(false);
  hidden->AddComponent<Economy>();
  EXPECT_EQ(Economy::TryInstance(), nullptr);
  hidden->SetActive(true);
  EXPECT_NE(Economy::Instance(), nullptr);
}

TEST_F(SingletonTest, WorldSingletonComplainsAboutALeftoverAndAlwaysClears) {
  TestSupport::LogCapture log;
  auto* first = SceneObject::Create("Missions")->AddComponent<Missions>();
  EXPECT_EQ(Missions::Instance(), first);
  EXPECT_TRUE(log.Errors().empty());

  auto* second = SceneObject::Create("MissionsNext")->AddComponent<Missions>();
  EXPECT_EQ(Missions::Instance(), second);
  // The message names the newcomer, not the object that was left over.
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Previous instance of MissionsNext has not been destroyed properly."}));

  // Destroying the older one clears Instance even though the newer one is registered.
  Scene::DestroyImmediate(first->GetSceneObject());
  EXPECT_EQ(Missions::Instance(), nullptr);
  EXPECT_EQ(Missions::TryInstance(), second);
}

// The registration is static and outlives the scene, so a pointer left in it would dangle into the
// next test.
TEST_F(SingletonTest, InstanceReadsEmptyOnceTheSceneIsCleared) {
  SceneObject::Create("Economy")->AddComponent<Economy>();
  SceneObject::Create("Missions")->AddComponent<Missions>();
  Scene::Clear();
  EXPECT_EQ(Economy::Instance(), nullptr);
  EXPECT_EQ(Missions::Instance(), nullptr);
}

}  // namespace
