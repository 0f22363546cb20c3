#pragma once
// Load-time checks of the production tables. A generator row whose cycle
// time or price growth would make production or the buy-to-milestone price
// infinite is left out (the world then skips that slot); an item tier whose
// time multiplier would stop or reverse a room is reset to 1. Each problem
// logs one error; the count is returned for the load report.
#include "backend/config/config_tables.h"

namespace Scripts::Configs {

int CheckProductionTables(ConfigTables& tables);

}  // namespace Scripts::Configs
