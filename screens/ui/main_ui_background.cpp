/*
 * Forwards each background call to the one installed object, held as a plain pointer without
 * ownership.
 */
#include "screens/ui/main_ui_background.h"

namespace Scripts::UI::MainUIBackground {

namespace {
IMainUIBackground* current = nullptr;
}

void Install(IMainUIBackground* background) { current = background; }

void Uninstall(IMainUIBackground* background) {
  // With A installed and then B, a late Uninstall of A leaves B in place.
  if (current == background) current = nullptr;
}

IMainUIBackground* Current() { return current; }

void SetBackgroundTemp(Engine::SceneObject* parent) {
  if (current) current->SetBackgroundTemp(parent);
}

void SetBackgroundGradient(Engine::Color top, Engine::Color bottom, Engine::Color tiled) {
  if (current) current->SetBackgroundGradient(top, bottom, tiled);
}

void ResetBackground() {
  if (current) current->ResetBackground();
}

}  // namespace Scripts::UI::MainUIBackground
