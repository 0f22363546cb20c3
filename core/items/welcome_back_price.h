#pragma once
// The welcome-back price: what spending the currency for the bigger bonus
// costs after `awaySeconds` away, from the game settings. The device shows it
// for the time away it measured; the server charges it for the absence it saw
// itself. Both link this one rule.
//
// floor(away / IdleEarningsIntervalInSeconds x IdleEarningsCashPerInterval),
// held to [CashPerInterval, max(CashPerInterval, IdleEarningsMaxCash)], whole:
// with the defaults 3 per 5 minutes away, at least 3, at most 600. An interval
// that is not positive, or an away time that is not a number, costs the
// interval's price.
#include <cstdint>

#include "backend/game_settings_object.h"

namespace Scripts::ItemRules {

int64_t WelcomeBackPrice(const GameSettingsObject& settings, double awaySeconds);

}  // namespace Scripts::ItemRules
