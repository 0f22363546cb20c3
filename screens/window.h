#pragma once
// Window: the base of every modal screen. Each window exists once in the
// world's scene, inactive while closed; the WindowManager registers it when
// the world starts, stacks it under the shared blocker when shown and plays
// its open and close effects.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/rect_transform.h"
#include "engine/fields/enum_names.h"
#include "engine/ui/canvas_group.h"
#include "toolkit/event.h"

namespace Scripts::UI {

enum class WindowTweenIns { FadeIn = 0, ScaleIn = 1, None = 2 };
VH_ENUM_NAMES(WindowTweenIns, FadeIn, ScaleIn, None)
enum class WindowTweenOuts { FadeOut = 0, ScaleOut = 1, None = 2 };
VH_ENUM_NAMES(WindowTweenOuts, FadeOut, ScaleOut, None)

class Window : public Engine::Component {
  VH_COMPONENT(Window, Engine::Component)

 public:
  WindowTweenIns TweenInType = WindowTweenIns::FadeIn;
  WindowTweenOuts TweenOutType = WindowTweenOuts::FadeOut;
  // While on top, borrow the heads-up display's background.
  bool UseMainBackground = false;
  std::string OpenSound;
  std::string CloseSound;
  // With UseMainBackground: paint the borrowed background in this window's colours.
  bool UseDiffColors = false;
  Engine::Color TopColor = Engine::Color::White();
  Engine::Color BottomColor = Engine::Color::White();
  Engine::Color TiledColor = Engine::Color::White();
  Engine::Handle<Engine::CanvasGroup> Group;
  bool IsOpen = false;
  // Ignores Hide (set in the scene only).
  bool IsForcedOpen = false;
  Scripts::Orrindale::Event<> OnShow;
  Scripts::Orrindale::Event<> OnHide;
  bool Hiding = false;
  VH_FIELDS(Window, TweenInType, TweenOutType, UseMainBackground, OpenSound, CloseSound, UseDiffColors, TopColor,
            BottomColor, TiledColor, IsForcedOpen)

  // The window's own rectangle; the open and close effects scale it.
  Engine::RectTransform& RectTransform();
  Engine::CanvasGroup* GroupComponent() const { return Group.Get(); }

  // Shown through the current window manager.
  void Show(bool doEffect = true);
  // Closes the window once; a forced-open window stays open and ignores
  // every further Hide until it is shown again.
  void Hide();

  // Subclasses call the base, bind their widgets and subscribe their buttons.
  virtual void Initialize();
  // Every frame while open.
  virtual void UpdateIfOpen(float dt);
  // The player tapped the blocker while this window was on top.
  virtual void BackgroundClicked();
  // The world is being torn down.
  virtual void CleanUp();
};

}  // namespace Scripts::UI
