#pragma once
// TestAnimation: a window for trying one skeleton animation: when shown it
// plays `Anim` once on its graphic and closes itself after three seconds.
#include <string>

#include "engine/skeleton/skeleton_graphic.h"
#include "screens/window.h"

namespace Scripts {

class TestAnimation : public UI::Window {
  VH_COMPONENT(TestAnimation, UI::Window)

 public:
  static constexpr double ShowSeconds = 3;
  Engine::Handle<Engine::SkeletonGraphic> Graphic;
  std::string Anim = "animation";
  VH_FIELDS(TestAnimation, Graphic, Anim)

  void Initialize() override;
  void OnShown();

 private:
  Engine::Routine HideLater();
  Orrindale::ListenerToken shown_;
};

}  // namespace Scripts
