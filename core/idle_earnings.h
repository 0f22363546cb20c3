#pragma once
// IdleEarnings: what the world's generators earned while the game was closed
// or in the background, paid when a world loads and when the game resumes,
// and the same model without side effects for time warps and rewards.
//
// The welcome-back window lives with the screens; it registers itself in
// Window (a handle, empty once the world's windows are gone) and the model
// asks it to show through that.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"

namespace Scripts {

class IdleEarningsView {
 public:
  virtual ~IdleEarningsView() = default;
  // earned: already paid; awayStart names the away period for the server.
  virtual void ShowUI(double earned, double timeAway, double awayStart) = 0;
};

class IdleEarnings {
 public:
  static constexpr double MinAwayForWindow = 300;
  static constexpr const char* FunctionName = "IdleEarnings";

  // At a world load: pays from the record's LastTimePlayed once the server
  // time is known (never from the device clock before it arrives). `owner`
  // runs the wait when the server time is not ready yet.
  static void CheckTimeAway(Engine::Component* owner);
  // Pays what [start, end] earned and offers the window when it is worth it.
  static void Process(double start, double end);
  // Advances every generator by end - start and returns the earnings with
  // the booster's share; an away time of 0 or less pays and advances nothing.
  static double RunForTime(double start, double end);
  static double RunForTime(double dt);
  static double SimulateTimeAway(double dt, bool useBattery, bool forceNoClicked, bool forceAutomated);
  static void GiveMoney(double amount);

  // The welcome-back price in the spend currency for `timeAway` seconds.
  static double Price(double timeAway);
  // The bonus multipliers; values below 1 (or not numbers) read as 1, so a
  // choice never takes views away.
  static double AdMultiplier();
  static double CurrencyMultiplier();
  // The spend currency: the setting, or the world's secondary currency when
  // the setting is "secondary" in any case.
  static std::string SpendCurrency();

  // Set by the welcome-back window while it exists.
  static inline IdleEarningsView* Window = nullptr;
};

}  // namespace Scripts
