#pragma once
// WindowManager: the windows of one world. Registers them once when the world
// starts, keeps the stack of open windows (the last one is on top), dims what
// lies below the top window with one shared blocker, plays the open and close
// effects and sounds, forwards the per-frame update to open windows and looks
// windows up by class.
//
// The windows and the blocker share one parent, so sibling order is draw
// order: top window last, the blocker directly below it, every other open
// window below the blocker.
#include <functional>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "toolkit/ui/orr_button.h"
#include "toolkit/world_singleton.h"
#include "engine/ui/image.h"
#include "screens/window.h"
#include "screens/window_types.h"
#include "toolkit/type_name.h"

namespace Scripts::UI {

class WindowManager : public Orrindale::WorldSingleton<WindowManager> {
  VH_COMPONENT(WindowManager, Orrindale::WorldSingleton<WindowManager>)

 public:
  // The full-screen dimming layer, a sibling of the windows.
  Engine::Handle<Engine::Image> Blocker;
  // The blocker's button; its clicks are background taps.
  Engine::Handle<Orrindale::OrrButton> BlockerButton;
  std::vector<Engine::Handle<Window>> Windows;
  std::unordered_map<std::type_index, Engine::Handle<Window>> TypeToWindowMapping;
  std::vector<Engine::Handle<Window>> ActiveWindows;
  float BlockerAlpha = 0.7f;
  VH_FIELDS(WindowManager, Blocker, BlockerButton, BlockerAlpha)

  void Initialize();
  void CleanUp();
  void UpdateWindowManager(float dt);

  // False (and nothing happens) when the window is already open or closing.
  bool ShowWindow(Window* window, bool doEffect);
  // Does not check that the window is open: the close effect, sound and
  // OnHide run in any case.
  void HideWindow(Window* window);
  // The registered window of exactly this class; a failed assertion and
  // nullptr when there is none.
  Window* GetWindow(std::type_index type, std::string_view className) const;
  Window* GetWindow(const WindowClass& windowClass) const;

  template <class T>
  T* GetWindow() const {
    return static_cast<T*>(GetWindow(std::type_index(typeid(T)), Orrindale::TypeName<T>()));
  }
  // The window, whether or not it was open already.
  template <class T>
  T* ShowWindow() {
    T* window = GetWindow<T>();
    ShowWindow(window, true);
    return window;
  }
  template <class T>
  void HideWindow() {
    HideWindow(GetWindow<T>());
  }
  template <class T>
  bool IsWindowOpen() const {
    T* window = GetWindow<T>();
    return window && window->IsOpen;
  }
  // Activates a closed window invisibly and inertly so it can run its own
  // routines before it is shown; the stack and IsOpen stay as they are.
  template <class T>
  void EnableWindowForUse() {
    EnableWindowForUse(GetWindow<T>());
  }
  void EnableWindowForUse(Window* window);

  bool AnyWindowOpen() const;
  int ActiveWindowCount() const { return static_cast<int>(ActiveWindows.size()); }
  // The window at the top of the stack, or nullptr.
  Window* TopWindow() const;

  // A window class by its full or bare name; nullptr (with an error line)
  // when unknown, nullptr without one when the class is not a direct Window.
  static const WindowClass* GetWindowFromString(std::string_view windowType);

  void PlayTweenIn(Window* window);
  void PlayTweenOut(Window* window, std::function<void()> onComplete);

  // The blocker's button reports background taps here.
  void BackgroundClicked();

 private:
  void FinishHide(Engine::Handle<Window> window);
  void ApplyBorrowedBackground(Window& window);
  Engine::SceneObject* BlockerObject() const;
  void BindBlockerButton();
  // The effects (window_manager_effects.cpp).
  void CompleteWindowEffects(Window& window);
  void CompleteBlockerEffects();
  // Fades the blocker image's alpha in 0.3 s; `stopRunning` kills a running fade first.
  void FadeBlocker(float alpha, bool stopRunning);

  Engine::Handle<Orrindale::OrrButton> boundBlockerButton_;
  Engine::UiEvent<>::ListenerId blockerListener_ = 0;
};

}  // namespace Scripts::UI
