#pragma once
// Builds the frame of the main screen into a loaded world: the screen's
// background, the tab pages, the heads-up display, the bottom bar and (when
// the world has none yet) the window layer. Built in code, like the overlays,
// from the skin sprites of the "common" package; child names are the ones
// the components bind by.
#include <functional>
#include <vector>

#include "engine/core/scene_object.h"

namespace Scripts::UI {

class BatteryWindow;
class MainUI;
class TutorialText;

namespace MainShell {

// Into the world's "UI" object (made when missing). Does nothing when the
// world already has a heads-up display. Returns the display.
MainUI* Build(Engine::SceneObject* worldRoot);

// The app-lifetime effect services (count-ups, sprays) at the scene root,
// made once; a reload that destroyed them makes them again.
void EnsureEffectServices();

// The tutorial's speech bubbles on their own canvas at the scene root, made once.
TutorialText* EnsureTutorialText();

// Builders of windows from the layers above the screens (the goals' windows),
// each run with the window layer when the frame is built, after the frame's
// own windows. A builder that finds its window there already does nothing.
std::vector<std::function<void(Engine::SceneObject* windowLayer)>>& WindowBuilders();

// The booster window under a window layer.
BatteryWindow* BuildBatteryWindow(Engine::SceneObject* windowLayer);

}  // namespace MainShell
}  // namespace Scripts::UI
