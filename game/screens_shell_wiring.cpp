#include "game/screens_shell_wiring.h"

#include "game/saved_outfit.h"

#include "backend/ads/orr_ads.h"
#include "core/dev/cheats.h"
#include "meta/mission_ui.h"
#include "meta/missions.h"
#include "meta/new_goal.h"
#include "screens/booster/battery_window.h"
#include "screens/games/generators_panel.h"
#include "screens/hud/bottom_bar.h"
#include "screens/hud/main_shell.h"
#include "presentation/effects/sheen_service.h"
#include "screens/idle_earnings_window.h"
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
  // The games page fills the gap a lone goal leaves.
  Scripts::UI::GeneratorsPanel::Calls().WatchActiveMissions = [](std::function<void(size_t)> onUpdate) {
    Scripts::Missions* missions = Scripts::Missions::Instance();
    if (!missions) {
      onUpdate(0);
      return std::function<void()>();
    }
    onUpdate(missions->ActiveMissions.size());
    auto token = missions->MissionsUpdated += [onUpdate] {
      if (const Scripts::Missions* m = Scripts::Missions::Instance()) onUpdate(m->ActiveMissions.size());
    };
    return std::function<void()>([handle = Engine::Handle<Scripts::Missions>(missions), token]() mutable {
      if (Scripts::Missions* m = handle.Get()) m->MissionsUpdated -= token;
    });
  };

  // The new-goal window lies in the world's window layer. The developers' key
  // opens it for the listed goal "0"; our tables name goals by world and
  // prestige, so without one it shows the first active goal instead.
  static const bool newGoalBuilder = [] {
    Scripts::UI::MainShell::WindowBuilders().emplace_back([](Engine::SceneObject* layer) {
      if (!layer->GetComponentInChildren<Scripts::NewGoal>(true)) Scripts::NewGoal::Build(layer);
    });
    return true;
  }();
  (void)newGoalBuilder;
  Scripts::UI::IdleEarningsWindow::Calls().DressAvatar = DressInSavedOutfit;

  Scripts::Dev::Cheats::Calls().ShowNewGoalForFirstMission = [] {
    if (Scripts::NewGoal::ShowForListedMission("0")) return;
    const auto* missions = Scripts::Missions::Instance();
    if (missions && !missions->ActiveMissions.empty() && missions->ActiveMissions.front())
      Scripts::NewGoal::ShowFor(*missions->ActiveMissions.front());
  };
}

}  // namespace Vidhouse
