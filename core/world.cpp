/*
 * Brings up the active world, drives its frame updates, tears it down and pays for time spent in
 * the background. Initialize calls the services in a fixed order and sets Ready at the end, before
 * which UpdateWorld does nothing. A pause stamps MultiTaskTime and schedules two notifications.
 * The resume starts a routine that waits for server time and then pays from that stamp, with
 * pauseStampPending_ limiting it to one payment per pause.
 */
#include "core/world.h"

#include "backend/notifications/orr_notifications.h"
#include "core/core_services.h"
#include "core/economy.h"
#include "core/battery_system.h"
#include "core/generators.h"
#include "core/idle_earnings.h"
#include "core/managers.h"
#include "core/game.h"
#include "core/neighbour_services.h"
#include "core/prestige.h"
#include "backend/server_time/server_time.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "toolkit/orr_time.h"

namespace Scripts {

// Gives the stamp a real time from the start, though ResumeRoutine pays from it only while
// pauseStampPending_ is set.
World::World() { MultiTaskTime = Orrindale::OrrTime::GetTime(); }

void World::Initialize() {
  Game* game = Game::Instance();
  // Loading texts are optional: without a game the steps below still run, just silently.
  auto text = [game](const char* t) {
    if (game) game->LoadingText(t);
  };
  MetaServices& meta = Neighbours::Meta();
  ScreenServices& screens = Neighbours::Screens();
  PresentationServices& presentation = Neighbours::Presentation();

  // The core services are looked up one by one and skipped when absent, so a missing one does not
  // stop the rest of the start-up.
  if (Economy* economy = Economy::Instance()) economy->ReloadActiveWorld();
  if (Prestige* prestige = Prestige::Instance()) prestige->WorldInitialize();
  text("Initializing Games...");
  if (Generators* generators = Generators::Instance()) generators->Initialize();
  text("Initializing Vidlings...");
  if (Managers* managers = Managers::Instance()) managers->Initialize();
  text("Initializing Missions...");
  meta.MissionsInitialize();
  text("Initializing UI...");
  screens.WindowManagerInitialize();
  screens.MainUIInitialize();
  text("Initializing Deals...");
  meta.DailyDealsInitialize();
  text("Initializing More UI...");
  screens.PanelInitializeAll();
  screens.MissionUIInitialize();
  presentation.RoomSystemInitialize();
  meta.AdBalloonInitialize();
  meta.AdBalloonBirdInitialize();
  presentation.ScrollingTextInitialize();
  meta.HelperHandInitialize();
  // Placed after the generators, managers and main screens, so the time away is checked against a
  // world that is already set up.
  IdleEarnings::CheckTimeAway(this);
  meta.FreeCrateInitalize();
  BatterySystem::Enabled = true;
  // Stays at the end: a frame update that came earlier would reach services that are not
  // initialized yet.
  Ready = true;
}

void World::UpdateWorld(float dt) {
  if (!Ready) return;
  // Production advances before the panels update, so they can show this frame's values.
  if (Generators* generators = Generators::Instance()) generators->UpdateGenerators(dt);
  ScreenServices& screens = Neighbours::Screens();
  MetaServices& meta = Neighbours::Meta();
  screens.GeneratorsPanelUpdateDisplay(dt);
  screens.UpdateWindowManager(dt);
  screens.MainUIUpdateUi(dt);
  Neighbours::Shop().StorePanelUpdateStore(dt);
  meta.DailyDealsUpdateDeals();
  meta.AdBalloonUpdateBalloon();
  Neighbours::Presentation().RoomSystemUpdateRoom();
  meta.RateUsUpdateRateUs();
  meta.MissionsUpdateMissions();
  screens.MissionUIUpdateMissions();
}

void World::CleanUp() {
  MetaServices& meta = Neighbours::Meta();
  ScreenServices& screens = Neighbours::Screens();
  meta.TutorialEnabledCleanup();
  screens.GeneratorsPanelCleanUp();
  screens.ManagerPanelCleanUp();
  screens.PanelClearStatics();
  meta.MissionsCleanUp();
  screens.WindowManagerCleanUp();
  Neighbours::Presentation().RoomSystemCleanUp();
  screens.MainUICleanup();
  Neighbours::Presentation().CountUpHelperCleanUp();
  meta.HelperHandCleanUp();
  // Last, so tweens started during the clean-ups above are stopped too.
  Engine::Tweens::KillAll();  // the tween library is below the core: no hook needed
}

void World::OnApplicationPause(bool paused) {
  Game* game = Game::Instance();
  if (!game) {
    Engine::Log::Error("Game instance is null somehow.");
    return;
  }
  // Until the game is ready a pause leaves no stamp and no notifications, and a resume starts no
  // payment.
  if (!game->GameReady) return;
  if (paused) {
    // Time and flag belong together: the flag tells ResumeRoutine that this stamp has not been
    // paid yet.
    MultiTaskTime = Orrindale::OrrTime::GetTime();
    pauseStampPending_ = true;
    if (auto* notifications = ::Orrindale::OrrNotifications::Instance()) {
      notifications->ScheduleNotification(21600, "Your Vidlings have been busy! 🕹", "Collect your hard-earned Views now!",
                                          ::Orrindale::NotificationSlot::IdleEarnings1);
      notifications->ScheduleNotification(86400, "You've earned a 🛥️ boatload of views!", "Come collect them!",
                                          ::Orrindale::NotificationSlot::IdleEarnings2);
    }
  } else {
    // Paying needs server time, which may take several frames to arrive, so it runs as a routine.
    StartRoutine(ResumeRoutine());
  }
}

Engine::Routine World::ResumeRoutine() {
  Backend::ServerTime* serverTime = Backend::ServerTime::Instance();
  if (!serverTime) co_return;
  serverTime->Refresh();
  // The service can be destroyed during the wait. The empty handle then ends the wait, and the
  // check after it returns without paying.
  Engine::Handle<Backend::ServerTime> handle(serverTime);
  co_await Engine::Wait::Until([handle] { return !handle || handle->ServerSecondsReady; });
  // The flag is tested after the wait because several routines may be waiting at once. With two
  // resumes after one pause, the first to get here clears the flag and pays, and the second finds
  // it false and leaves.
  if (!handle || !pauseStampPending_) co_return;
  // One pause pays once, however many resume signals follow it.
  pauseStampPending_ = false;
  // The end of the span is the server's estimate, read only after ServerSecondsReady was seen set.
  IdleEarnings::Process(MultiTaskTime, handle->EstimatedServerSeconds);
}

}  // namespace Scripts
