/*
 * Builds a root object carrying the window manager, with a child layer that holds the blocker and
 * the windows a test adds, so stacking can be read as sibling indices. The window classes record
 * calls or throw, which lets a test see what the manager does to them. The two recorders install
 * themselves through static calls on construction and take themselves out on destruction, so each
 * must outlive the code it listens to. WindowManagerFixture builds a new world per test and leaves
 * initializing the manager to the test.
 */
#pragma once
// A small world for the window tests: a manager, one layer holding the
// blocker and the windows, and recorders for sounds and the borrowed
// background.
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "screens/ui/main_ui_background.h"
#include "toolkit/ui/ui_services.h"
#include "screens/window.h"
#include "screens/window_manager.h"
#include "engine/tween/tween.h"
#include "tests/support/test_support.h"
#include <memory>

namespace ScreensTests {

// The overrides of UpdateIfOpen, BackgroundClicked and CleanUp replace the base behaviour and only
// count, while Initialize still runs the base version.
class CountingWindow : public Scripts::UI::Window {
  VH_COMPONENT(CountingWindow, Scripts::UI::Window)

 public:
  int Initialized = 0, Updates = 0, BackgroundClicks = 0, CleanUps = 0;
  void Initialize() override {
    // The base call comes first, so an exception from it leaves Initialized unchanged.
    Window::Initialize();
    ++Initialized;
  }
  void UpdateIfOpen(float) override { ++Updates; }
  void BackgroundClicked() override { ++BackgroundClicks; }
  void CleanUp() override { ++CleanUps; }
};

// Inherits the counters and sits two levels below Window, a depth the lookup by name refuses.
class WindowA : public CountingWindow {
  VH_COMPONENT(WindowA, CountingWindow)
};
class WindowB : public Scripts::UI::Window {
  VH_COMPONENT(WindowB, Scripts::UI::Window)

 public:
  int BackgroundClicks = 0;
  void BackgroundClicked() override { ++BackgroundClicks; }
};
class WindowC : public Scripts::UI::Window {
  VH_COMPONENT(WindowC, Scripts::UI::Window)
};
// Throws after the base Initialize has returned, so the base part is already set up when the
// exception reaches the caller.
class ThrowingWindow : public Scripts::UI::Window {
  VH_COMPONENT(ThrowingWindow, Scripts::UI::Window)

 public:
  void Initialize() override {
    Window::Initialize();
    throw std::runtime_error("broken widget binding");
  }
};

// The sound service as the windows see it; the recorder lives as long as the test.
struct SoundRecorder {
  struct Player : Scripts::Orrindale::IButtonSound {
    // Borrowed from the SoundRecorder, not owned; it points at the recorder's own list.
    std::vector<std::string>* Played;
    explicit Player(std::vector<std::string>* played) : Played(played) {}
    void PlayOneShot(std::string_view name) override { Played->emplace_back(name); }
  };
  std::vector<std::string> Played;
  SoundRecorder() { Scripts::Orrindale::IButtonSound::Install(std::make_shared<Player>(&Played)); }
  // Takes the Player out of service before Played is destroyed, since its raw pointer would
  // otherwise dangle.
  ~SoundRecorder() { Scripts::Orrindale::IButtonSound::Install(nullptr); }
};

struct BackgroundRecorder : Scripts::UI::IMainUIBackground {
  // Keeps the calls in order, while LastParent and LastTop hold just the latest arguments.
  std::vector<std::string> Calls;
  Engine::SceneObject* LastParent = nullptr;
  Engine::Color LastTop;
  BackgroundRecorder() { Scripts::UI::MainUIBackground::Install(this); }
  ~BackgroundRecorder() override { Scripts::UI::MainUIBackground::Uninstall(this); }
  void SetBackgroundTemp(Engine::SceneObject* parent) override {
    Calls.push_back("Temp");
    LastParent = parent;
  }
  void SetBackgroundGradient(Engine::Color top, Engine::Color, Engine::Color) override {
    Calls.push_back("Gradient");
    LastTop = top;
  }
  void ResetBackground() override { Calls.push_back("Reset"); }
};

struct WindowWorld {
  Engine::SceneObject* Root = nullptr;
  Engine::SceneObject* Layer = nullptr;
  Engine::Image* Blocker = nullptr;
  Scripts::UI::WindowManager* Manager = nullptr;

  // The blocker is created before Add can put a window in the layer. Initialize is not called on
  // the manager here, so a test can add its windows first.
  WindowWorld() {
    Root = Engine::SceneObject::Create("ActiveWorld-Test");
    Layer = Engine::SceneObject::Create("Windows", Root);
    Blocker = Engine::SceneObject::Create("Blocker", Layer)->AddComponent<Engine::Image>();
    Manager = Root->AddComponent<Scripts::UI::WindowManager>();
    Manager->Blocker = Blocker;
  }

  template <class T>
  T* Add(const std::string& name) {
    Engine::SceneObject* o = Engine::SceneObject::Create(name, Layer);
    // Attached before the window component, so the canvas group is already on the object when T
    // arrives.
    o->AddComponent<Engine::CanvasGroup>();
    return o->AddComponent<T>();
  }

  // Sibling index of an object in the window layer.
  static int Order(const Engine::Component* c) { return c->GetSceneObject()->SiblingIndex(); }
};

using Scripts::UI::Window;
using Scripts::UI::WindowManager;

class WindowManagerFixture : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Drops tweens left over from an earlier test before the system is installed for this one.
    Engine::Tweens::Clear();
    Engine::Tweens::InstallSystem();
    world = std::make_unique<WindowWorld>();
    a = world->Add<WindowA>("A");
    b = world->Add<WindowB>("B");
    c = world->Add<WindowC>("C");
  }
  void TearDown() override {
    // The world goes before the engine is torn down; a, b and c are plain pointers and must not be
    // used after this.
    world.reset();
    EngineTest::TearDown();
  }
  WindowManager& Manager() { return *world->Manager; }
  // Long enough for every open and close effect to finish.
  void Settle() { Frames(10); }

  std::unique_ptr<WindowWorld> world;
  WindowA* a = nullptr;
  WindowB* b = nullptr;
  WindowC* c = nullptr;
};

}  // namespace ScreensTests
