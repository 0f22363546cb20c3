/*
 * Registers one builder with the main shell that gives a window layer its missing-cards window;
 * the static initialiser keeps repeated calls from registering it twice.
 */
#include "game/vidlings_list_wiring.h"

#include "screens/hud/main_shell.h"
#include "screens/vidlings/not_enough_cards_window.h"

namespace Vidhouse {

void WireVidlingsList() {
  static const bool added = [] {
    Scripts::UI::MainShell::WindowBuilders().emplace_back([](Engine::SceneObject* layer) {
      if (!layer->GetComponentInChildren<Scripts::UI::NotEnoughCardsWindow>(true))
        Scripts::UI::NotEnoughCardsWindow::Build(layer);
    });
    return true;
  }();
  (void)added;
}

}  // namespace Vidhouse
