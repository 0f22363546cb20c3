#pragma once
// Builders of the overlays of the scene "Main" (and of the window layer of a
// world), in code so they exist before any content package is downloaded.
// Child names are the ones the components bind by.
#include "engine/core/scene_object.h"

namespace Scripts {
class ToastText;
}

namespace Scripts::UI {

class AlertsCanvas;
class DataSyncError;
class FullScreenFade;
class LoadingScreen;
class WindowManager;

// Sorting orders: the cover below the toasts, the loading screen above the
// game and the pop-up above everything (it must show over the loading screen).
inline constexpr int FullScreenFadeSortingOrder = 90;
inline constexpr int ToastSortingOrder = 95;
inline constexpr int LoadingScreenSortingOrder = 100;
inline constexpr int AlertsSortingOrder = 110;

struct SystemOverlays {
  LoadingScreen* Loading = nullptr;
  AlertsCanvas* Alerts = nullptr;
  ToastText* Toast = nullptr;
  FullScreenFade* Fade = nullptr;
};

// Every overlay under `root` (nullptr: at the scene root).
SystemOverlays BuildSystemOverlays(Engine::SceneObject* root);

LoadingScreen* BuildLoadingScreen(Engine::SceneObject* parent);
AlertsCanvas* BuildAlertsCanvas(Engine::SceneObject* parent);
ToastText* BuildToastText(Engine::SceneObject* parent);
FullScreenFade* BuildFullScreenFade(Engine::SceneObject* parent);

// The world's window layer: a stretched "Windows" object holding the blocker
// and the manager; windows go under it.
WindowManager* BuildWindowLayer(Engine::SceneObject* worldCanvas);
DataSyncError* BuildDataSyncError(Engine::SceneObject* windowLayer);

}  // namespace Scripts::UI
