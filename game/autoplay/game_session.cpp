/*
 * Boots one headless game on a fake clock, steps its frames and shuts it down again. The game,
 * clock and device are reached through static calls, so sessions must not overlap: destroying one
 * shuts down whichever game is running.
 */
#include "game/autoplay/game_session.h"

#include "core/inventory.h"
#include "engine/core/application.h"
#include "engine/core/clock.h"
#include "engine/core/device.h"
#include "engine/core/time.h"
#include "engine/ui/input.h"
#include "screens/overlays/alerts_canvas.h"

namespace E2E {

std::function<void(Vidhouse::GameOptions&)>& GameSession::BeforeBoot() {
  // Built on first use, so it can be set from another file's static initialiser.
  static std::function<void(Vidhouse::GameOptions&)> hook;
  return hook;
}

GameSession::GameSession(const std::filesystem::path& dataDir, Vidhouse::GameOptions options) {
  Engine::Time::Reset();
  Engine::Clock::Install(std::make_shared<Engine::FakeClock>(Engine::Clock::Current().UtcNowSeconds()));
  // Runs before the two settings below, so the hook cannot change headless mode or the data
  // folder.
  if (BeforeBoot()) BeforeBoot()(options);
  options.Headless = true;
  options.DataDir = dataDir;
  booted_ = Vidhouse::GameApp::Boot(options, bootError_);
}

GameSession::~GameSession() {
  Vidhouse::GameApp::Shutdown();
  Engine::Device::ResetForTests();
  Engine::Clock::UseSystemClock();
}

// The condition is asked before each frame and once after the last, so one that already holds
// costs no frame.
bool GameSession::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    if (Engine::Application::QuitRequested()) return done();
    Engine::Application::Step();
    // Accepted after each frame, so that the prompt does not hold up a wait. Frames does not do
    // this.
    Vidhouse::GameApp::AcceptDownloadPrompt();
  }
  return done();
}

void GameSession::Frames(int count) {
  for (int i = 0; i < count && !Engine::Application::QuitRequested(); ++i) Engine::Application::Step();
}

void GameSession::TapAt(Engine::HeadlessInput& input, Engine::Vector2 screen) {
  input.PressPointer(screen);
  Frames(1);
  input.ReleasePointer(screen);
  Frames(1);
}

bool GameSession::ReachMainWorld(int maxFrames) {
  return StepUntil([] { return Vidhouse::GameApp::ReachedMainWorld(); }, maxFrames);
}

bool GameSession::RestartFromServerIssuePopUp() {
  const auto popUp = [] {
    auto* alerts = Scripts::UI::AlertsCanvas::Instance();
    return alerts && alerts->IsShowing();
  };
  if (!StepUntil(popUp, 600)) return false;
  Scripts::UI::AlertsCanvas::Instance()->Button->OnClick.Invoke();  // "Restart"
  // ReachMainWorld asks before it steps, so without these frames the old world could still answer
  // for the new one.
  Frames(2);
  return ReachMainWorld() && StepUntil([] { return Scripts::Inventory::Instance()->InventoryReady; }, 600);
}

}  // namespace E2E
