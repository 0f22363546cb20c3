#include "game/vidling_details_wiring.h"

#include <memory>

#include "screens/games/automate_window.h"
#include "screens/hud/main_shell.h"
#include "screens/vidlings/manager_details_ui.h"

namespace Vidhouse {

void WireVidlingDetails() {
  using Scripts::UI::ManagerDetailsUI;
  static const bool builder = [] {
    Scripts::UI::MainShell::WindowBuilders().emplace_back([](Engine::SceneObject* layer) {
      if (!layer->GetComponentInChildren<ManagerDetailsUI>(true)) ManagerDetailsUI::Build(layer);
    });
    return true;
  }();
  (void)builder;

  // The automation window reopens itself when the details it opened close.
  Scripts::UI::AutomateWindow::Calls().ShowDetails = [](const Scripts::ItemInstance& item, std::function<void()> onHidden) {
    ManagerDetailsUI* details = ManagerDetailsUI::Open(item);
    if (!details || !onHidden) return;
    // One call per opening: the listener removes itself before it runs the caller's action.
    auto token = std::make_shared<Scripts::Orrindale::ListenerToken>();
    Engine::Handle<ManagerDetailsUI> window(details);
    *token = details->OnHide += [token, window, onHidden = std::move(onHidden)] {
      const std::function<void()> run = onHidden;
      if (ManagerDetailsUI* w = window.Get()) w->OnHide -= *token;
      run();
    };
  };
}

}  // namespace Vidhouse
