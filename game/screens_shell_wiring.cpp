#include "game/screens_shell_wiring.h"

#include "backend/ads/orr_ads.h"
#include "meta/mission_ui.h"
#include "screens/booster/battery_window.h"
#include "screens/hud/bottom_bar.h"
#include "presentation/effects/sheen_service.h"
#include "screens/overlays/overlay_screen_services.h"
#include "screens/pages/panel.h"
#include "toolkit/ui/ui_services.h"

namespace Vidhouse {

void WireScreensShell() {
  Scripts::Orrindale::ISheenService::Install(Scripts::MakeSheenService());

  // The booster's video and the offerwall come from the game's ad service.
  auto& ads = Scripts::UI::BatteryWindow::Ads();
  ads.IsReady = [] {
    const auto* service = Orrindale::OrrAds::Instance();
    return service && service->IsReady();
  };
  ads.ShowReward = [](const std::string& placement, std::function<void(bool)> done) {
    if (auto* service = Orrindale::OrrAds::Instance())
      service->ShowReward(std::move(done), placement);
    else
      done(false);
  };
  Scripts::UI::BottomBar::Calls().ShowOfferwall = [](const std::string&) {
    if (auto* service = Orrindale::OrrAds::Instance()) service->OfferwallButtonClicked();
  };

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
