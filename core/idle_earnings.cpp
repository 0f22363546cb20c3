/*
 * Works out what the generators earned while the player was away, deposits it and may open the
 * welcome-back window. CheckTimeAway takes the record's LastTimePlayed and the estimated server
 * time, waiting in a routine if that time is not ready, and passes both to Process. Process lets
 * RunForTime advance the slots and GiveMoney deposit the sum. RunForTime changes saved progress
 * and clicks, while SimulateTimeAway leaves them untouched.
 */
#include "core/idle_earnings.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "backend/analytics/orr_analytics.h"
#include "backend/game_settings.h"
#include "backend/save_game.h"
#include "backend/save_game_migration.h"
#include "backend/server_time/server_time.h"
#include "core/battery_system.h"
#include "core/economy.h"
#include "core/generators.h"
#include "core/items/welcome_back_price.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "toolkit/string_extensions.h"

namespace Scripts {

namespace {

using Engine::Log;

// Multipliers from the settings can raise a payout but not shrink it: NaN, infinite values and
// anything up to 1 become 1.
double AtLeastOne(float value) { return std::isfinite(value) && value > 1 ? value : 1.0; }

void PayRecord(double now) {
  WorldData* record = SaveGame::ActiveWorldData;
  if (!record) return;
  const double last = record->LastTimePlayed;
  // A record never saved (or with a stamp that is no time) starts counting now.
  if (!std::isfinite(last) || std::abs(last) < 1) {
    record->LastTimePlayed = now;
    return;
  }
  IdleEarnings::Process(last, now);
}

Engine::Routine WaitForServerTime(Engine::Handle<Backend::ServerTime> serverTime) {
  // The wait also ends when the handle turns empty, and the check after it then leaves without
  // paying.
  co_await Engine::Wait::Until([serverTime] { return !serverTime || serverTime->ServerSecondsReady; });
  if (!serverTime) co_return;
  PayRecord(serverTime->EstimatedServerSeconds);
}

}  // namespace

void IdleEarnings::CheckTimeAway(Engine::Component* owner) {
  Backend::ServerTime* serverTime = Backend::ServerTime::Instance();
  if (!serverTime) {
    Log::Warning("No server time; offline earnings wait for the next load");
    return;
  }
  if (serverTime->ServerSecondsReady) {
    PayRecord(serverTime->EstimatedServerSeconds);
    return;
  }
  // Without an owner there is nothing to run the wait on, so this call pays nothing.
  if (owner) owner->StartRoutine(WaitForServerTime(Engine::Handle<Backend::ServerTime>(serverTime)));
}

double IdleEarnings::RunForTime(double start, double end) {
  const double away = end - start;
  if (!std::isfinite(away) || away <= 0) return 0;
  const double boost = std::max(0.0, BatterySystem::BoostEndTime() - start);
  // The boosted part of the absence counts double. Away for 100 seconds with the boost ending 50
  // seconds after the start gives 1 + 50 / 100 = 1.5. A boost that ended earlier gives 1.
  const double factor = 1 + std::min(away, boost) / away;
  // The booster is switched off for the run because the factor above already accounts for it;
  // otherwise it would count twice.
  BoosterSwitchScope off(false);
  Generators* generators = Generators::Instance();
  if (!generators) return 0;
  double sum = 0;
  for (GeneratorSlot& slot : generators->ActiveGenerators) {
    double e = generators->CalculateMoneyEarned(static_cast<float>(away), slot);
    if (!std::isfinite(e)) e = 0;
    if (generators->GeneratorEarnedMoney.HasListeners()) generators->GeneratorEarnedMoney.Invoke({&slot, e});
    sum += e;
  }
  return factor * sum;
}

// Unlike the overload with start and end, this one adds no boost share and raises no event, yet it
// still advances the slots.
double IdleEarnings::RunForTime(double dt) {
  if (!std::isfinite(dt) || dt <= 0) return 0;
  BoosterSwitchScope off(false);
  Generators* generators = Generators::Instance();
  if (!generators) return 0;
  double sum = 0;
  for (GeneratorSlot& slot : generators->ActiveGenerators) {
    const double e = generators->CalculateMoneyEarned(static_cast<float>(dt), slot);
    if (std::isfinite(e)) sum += e;
  }
  return sum;
}

double IdleEarnings::SimulateTimeAway(double dt, bool useBattery, bool forceNoClicked, bool forceAutomated) {
  // The optional keeps the switch in force until the function returns; with useBattery set it
  // stays empty and the booster state is left alone.
  std::optional<BoosterSwitchScope> off;
  if (!useBattery) off.emplace(false);
  const Generators* generators = Generators::Instance();
  if (!generators) return 0;
  double sum = 0;
  for (const GeneratorSlot& slot : generators->ActiveGenerators) {
    const double e = generators->SimulateMoneyEarned(dt, slot, forceAutomated, forceNoClicked);
    if (std::isfinite(e)) sum += e;
  }
  return sum;
}

void IdleEarnings::GiveMoney(double amount) {
  if (!std::isfinite(amount) || amount <= 0) return;
  if (Economy* economy = Economy::Instance()) economy->Deposit(Economy::ActiveWorldCurrency(), amount);
}

void IdleEarnings::Process(double start, double end) {
  const double away = end - start;
  if (!std::isfinite(away) || away <= 0) {
    // A stamp ahead of the clock: nothing was earned and nothing advances.
    Log::Warning(fmt::format("Time away of {} s pays nothing", away));
    return;
  }
  const double earned = RunForTime(start, end);
  // The deposit comes before the window decision, so the player is paid even when no window is
  // shown.
  GiveMoney(earned);
  Log::Debug(fmt::format("While away you earned {}.", earned));
  const char* tooShort = "Did not idle away long enough to show welcome back dialog.";
  const char* tooLittle = "Did not earn enough to show welcome back dialog.";
  // A pending migration notice suppresses the window, whatever the time away or the amount.
  if (UserMigration::ShowMigration) {
    Log::Debug(away <= MinAwayForWindow ? tooShort : tooLittle);
  } else if (away > MinAwayForWindow && earned > 1) {
    if (Window) Window->ShowUI(earned, away, start);
  } else {
    Log::Debug(away <= MinAwayForWindow ? tooShort : tooLittle);
  }
  ::Orrindale::OrrAnalytics::SendEvent("idle_earnings", {{"earned", fmt::format("{}", earned)}});
}

double IdleEarnings::Price(double timeAway) {
  return static_cast<double>(ItemRules::WelcomeBackPrice(GameSettings::SettingsOrDefaults(), timeAway));
}

double IdleEarnings::AdMultiplier() {
  const GameSettingsObject* settings = GameSettings::Settings();
  return settings ? AtLeastOne(settings->IdleEarningsAdMultiplier) : 1.0;
}

double IdleEarnings::CurrencyMultiplier() {
  const GameSettingsObject* settings = GameSettings::Settings();
  return settings ? AtLeastOne(settings->IdleEarningsCurrencyMultiplier) : 1.0;
}

// An unset currency or the word "secondary" in any letter case means the active world's secondary
// currency. Other codes are returned in their original spelling; the lower-case copy serves just
// for the comparison.
std::string IdleEarnings::SpendCurrency() {
  const GameSettingsObject* settings = GameSettings::Settings();
  if (!settings || !settings->IdleEarningsCurrency) return Economy::ActiveWorldSecondaryCurrency();
  std::string lower = *settings->IdleEarningsCurrency;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "secondary") return Economy::ActiveWorldSecondaryCurrency();
  return *settings->IdleEarningsCurrency;
}

}  // namespace Scripts
