/*
 * Polls the function keys on every update and either acts directly on the economy, clock and
 * catalog or runs a shared hook that a screen has filled; Awake has to enable updates for this.
 */
#include "core/dev/cheats.h"

#include "core/catalog.h"
#include "core/economy.h"
#include "core/worlds.h"
#include "engine/core/device.h"
#include "engine/core/time.h"
#include "engine/ui/input.h"

namespace Scripts::Dev {
namespace {

void Run(const std::function<void()>& hook) {
  if (hook) hook();
}

}  // namespace

CheatCalls& Cheats::Calls() {
  static CheatCalls hooks;
  return hooks;
}

void Cheats::Awake() {
  Singleton::Awake();
  EnableUpdate();
}

void Cheats::Update(float) {
  if (!Engine::Device::IsDebugBuild()) return;
  using Engine::Input;
  using Engine::Key;
  if (Input::GetKeyDown(Key::F1)) {
    const auto* worlds = Worlds::Instance();
    // The world test comes first because ActiveWorldCurrency asserts when no world is active.
    if (auto* economy = Economy::Instance(); economy && worlds && worlds->ActiveWorldConfig)
      economy->Deposit(Economy::ActiveWorldCurrency(), DepositAmount);
  }
  // Written on every debug update, so letting go of F2 restores 1 and a scale set elsewhere does
  // not last.
  Engine::Time::SetTimeScale(Input::GetKey(Key::F2) ? SpedUpTimeScale : 1.0f);
  if (Input::GetKeyDown(Key::F3)) Run(Calls().ShowUnlockAnimation);
  if (Input::GetKeyDown(Key::F4)) Run(Calls().ShowNewGoalForFirstMission);
  if (Input::GetKeyDown(Key::F5)) Run(Calls().ShowGearRankUp);
  if (Input::GetKeyDown(Key::F6)) Run(Calls().ShowVidlingRankUp);
  if (Input::GetKeyDown(Key::F7))
    if (const Catalog* catalog = Catalog::Instance()) catalog->ValidateWorldDrops();
  if (Input::GetKeyDown(Key::F8)) Run(Calls().CheckVidlingSkins);
}

}  // namespace Scripts::Dev
