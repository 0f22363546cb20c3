#include "game/screens_shell_wiring.h"

#include "meta/mission_ui.h"
#include "presentation/effects/sheen_service.h"
#include "screens/overlays/overlay_screen_services.h"
#include "screens/pages/panel.h"
#include "toolkit/ui/ui_services.h"

namespace Vidhouse {

void WireScreensShell() {
  Scripts::Orrindale::ISheenService::Install(Scripts::MakeSheenService());

  // The missions list sits on the games page and reads the missions service.
  auto& upper = Scripts::UI::OverlayScreenServices::Upper();
  upper.MissionUIInitialize = [] {
    using Scripts::UI::MissionUI;
    MissionUI* list = MissionUI::Instance();
    if (!list)
      if (auto* games = Scripts::UI::Panel::FindPanel<Scripts::UI::GeneratorsPanel>())
        list = Scripts::UI::BuildMissionUI(games->GetSceneObject());
    if (list) list->Initialize();
  };
  upper.MissionUIUpdateMissions = [] {
    if (auto* list = Scripts::UI::MissionUI::Instance()) list->UpdateMissions();
  };
}

}  // namespace Vidhouse
