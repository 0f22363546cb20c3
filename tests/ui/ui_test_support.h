#pragma once
// A scene fixture for UI tests: the portrait reference screen, a headless
// pointer, and the input, tween and (optionally) render systems installed.
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/screen.h"
#include "engine/core/scene.h"
#include "tests/support/test_support.h"

namespace UiTest {

class UiFixture : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Screen::Reset();
    Engine::Input::Reset();
    Engine::EventSystem::Reset();
    Engine::Tweens::Clear();
    Pointer = Engine::Input::UseHeadless();
    Engine::EventSystem::InstallSystem();
    Engine::Tweens::InstallSystem();
  }
  void TearDown() override {
    Engine::Tweens::Clear();
    EngineTest::TearDown();
    Engine::Input::SetSource(nullptr);
    Engine::Input::Reset();
    Engine::Screen::Reset();
  }
  // A root overlay canvas at the reference resolution.
  Engine::SceneObject* MakeCanvas(const char* name = "Canvas", int sorting = 0) {
    auto* o = Engine::SceneObject::Create(name);
    o->AddComponent<Engine::Canvas>()->SortingOrder = sorting;
    return o;
  }
  // Press and release at a screen point over two frames.
  void Tap(Engine::Vector2 p) {
    Pointer->PressPointer(p);
    Frames(1);
    Pointer->ReleasePointer(p);
    Frames(1);
  }
  std::shared_ptr<Engine::HeadlessInput> Pointer;
};

}  // namespace UiTest
