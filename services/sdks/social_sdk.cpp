/*
 * Models the social SDK's start-up, app events and screens that cover the game, all on one static
 * State. Initialize stores the hide-game callback at once but reports completion through the
 * main-thread queue, and IsInitialized turns true only when that queued call runs.
 */
#include "services/sdks/social_sdk.h"

#include "engine/core/main_thread.h"

namespace Orrindale::Sdk {
namespace {

struct State {
  bool Initialized = false;
  bool Activated = false;
  bool StartFails = false;
  bool NeverAnswers = false;
  std::function<void(bool)> HideGame;
  SdkEventLog Sent;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

bool SocialSdk::IsInitialized() { return S().Initialized; }

void SocialSdk::Initialize(std::function<void()> onDone, std::function<void(bool)> onHideGame) {
  // Stored before the early return, so CoverGame still reaches the game when start-up never
  // answers.
  S().HideGame = std::move(onHideGame);
  if (S().NeverAnswers) return;
  Engine::MainThread::Post([onDone = std::move(onDone)] {
    // StartFails is read when the queue drains, not when Initialize is called. `onDone` runs after
    // a failure too and carries no result, so the caller must ask IsInitialized.
    S().Initialized = !S().StartFails;
    if (onDone) onDone();
  });
}

void SocialSdk::ActivateApp() { S().Activated = true; }
bool SocialSdk::Activated() { return S().Activated; }

void SocialSdk::LogAppEvent(const std::string& name, const std::map<std::string, std::string>& values) {
  S().Sent.Add({name, {values.begin(), values.end()}});
}

SdkEventLog& SocialSdk::Sent() { return S().Sent; }
void SocialSdk::SetStartFails(bool fails) { S().StartFails = fails; }
void SocialSdk::SetNeverAnswers(bool never) { S().NeverAnswers = never; }

void SocialSdk::CoverGame(bool shown) {
  if (S().HideGame) S().HideGame(shown);
}

void SocialSdk::Reset() {
  // Fields are reset one by one because the event log holds a mutex, which makes State impossible
  // to assign.
  S().Initialized = false;
  S().Activated = false;
  S().StartFails = false;
  S().NeverAnswers = false;
  S().HideGame = nullptr;
  S().Sent.Clear();
}

}  // namespace Orrindale::Sdk
