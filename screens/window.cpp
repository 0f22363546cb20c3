/*
 * Gives windows their shared show and hide requests, which the window manager carries out, and
 * empty hooks for subclasses.
 */
#include "screens/window.h"

#include "engine/core/scene_object.h"
#include "screens/window_manager.h"

namespace Scripts::UI {

Engine::RectTransform& Window::RectTransform() { return GetSceneObject()->Rect; }

void Window::Show(bool doEffect) {
  if (WindowManager* manager = WindowManager::Instance()) manager->ShowWindow(this, doEffect);
}

void Window::Hide() {
  if (Hiding) return;
  // Set before the manager is called, so a Hide made during closing returns at the check above.
  Hiding = true;
  if (IsForcedOpen) return;
  if (WindowManager* manager = WindowManager::Instance()) manager->HideWindow(this);
}

void Window::Initialize() { Group = GetComponent<Engine::CanvasGroup>(); }

void Window::UpdateIfOpen(float) {}

void Window::BackgroundClicked() {}

void Window::CleanUp() {}

}  // namespace Scripts::UI
