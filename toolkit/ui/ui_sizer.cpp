/*
 * Each update turns the screen's safe area into anchor fractions for the panel, writing them only
 * when the computed rectangle changes.
 */
#include "toolkit/ui/ui_sizer.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"

namespace Scripts::Orrindale {

void UISizer::Awake() {
  EnableUpdate();
  Engine::SceneObject* own = GetSceneObject();
  Panel = own;
  const Engine::SceneObject* top = own;
  while (top->Parent()) top = top->Parent();
  Engine::Canvas* canvas = own->GetComponentInParent<Engine::Canvas>();
  const float scale = canvas ? canvas->RootCanvas()->ScaleFactor() : 1.f;
  Engine::Log::InfoF("{0} scale factor: {1}", top->Name(), scale);
}

void UISizer::Update(float) { ApplySafeArea(); }

void UISizer::ApplySafeArea() {
  Engine::SceneObject* panel = Panel.Get();
  if (!panel) return;
  const Engine::Rect safe = Engine::Screen::SafeArea();
  // With safe.y 100 and safe.height 2200 on a 2400-pixel screen, height is 2300, then 2350 after
  // the 50 added for a non-zero bottom inset. The anchors run from 20 / 2400 to 2350 / 2400.
  float height = safe.height + safe.y;  // reaches down to the screen's bottom edge
  if (std::fabs(safe.y) > 0.001f) height += 50;
  const Engine::Rect r{safe.x, 0, safe.width, height};
  if (r == LastRect) return;
  LastRect = r;
  const float w = static_cast<float>(Engine::Screen::Width()), h = static_cast<float>(Engine::Screen::Height());
  panel->Rect.AnchorMin = {r.x / w, 20 / h};
  panel->Rect.AnchorMax = {(r.x + r.width) / w, r.height / h};
}

}  // namespace Scripts::Orrindale
