#pragma once
// Null-safe setters for widgets a screen holds by handle: a widget that is
// gone (or was never bound) is skipped. Each leaves the widget alone when it
// already shows the value (the engine's setters return early), so screens
// may call them every frame.
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text_label.h"

namespace Scripts::UI {

inline void SetText(const Engine::Handle<Engine::TextLabel>& label, std::string_view text) {
  if (Engine::TextLabel* l = label.Get()) l->SetText(text);
}

inline void SetAlpha(const Engine::Handle<Engine::CanvasGroup>& group, float alpha) {
  if (Engine::CanvasGroup* g = group.Get()) g->SetAlpha(alpha);
}

// Switches the object on or off.
inline void SetActive(const Engine::Handle<Engine::SceneObject>& object, bool active) {
  if (Engine::SceneObject* o = object.Get(); o && o->ActiveSelf() != active) o->SetActive(active);
}

// Switches the widget's own object on or off.
template <class W>
void SetActive(const Engine::Handle<W>& widget, bool active) {
  if (W* w = widget.Get(); w && w->GetSceneObject()->ActiveSelf() != active) w->GetSceneObject()->SetActive(active);
}

}  // namespace Scripts::UI
