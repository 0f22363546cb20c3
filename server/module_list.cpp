// Every module the local backend runs, in start order (migrations and
// registration follow this order). Add one line per module.
#include <memory>
#include <vector>

#include "server/accounts/accounts_module.h"
#include "server/clock/clock_module.h"
#include "server/diagnostics/player_services_module.h"
#include "server/diagnostics/telemetry_module.h"
#include "server/inventory/inventory_module.h"
#include "server/items/items_module.h"
#include "server/leaderboards/leaderboards_module.h"
#include "server/modules/config_module.h"
#include "server/modules/content_module.h"
#include "server/games/games_module.h"
#include "server/production/production_module.h"
#include "server/run/run_module.h"
#include "server/server_module.h"
#include "server/store/store_module.h"

namespace Server {

std::vector<std::unique_ptr<ServerModule>> CreateServerModules() {
  std::vector<std::unique_ptr<ServerModule>> modules;
  modules.push_back(std::make_unique<AccountsModule>());  // accounts, sessions, player and title data
  modules.push_back(std::make_unique<ClockModule>());     // "GetServerTime"
  modules.push_back(std::make_unique<InventoryModule>());  // currencies, items, world characters
  modules.push_back(std::make_unique<ItemsModule>());      // catalog, purchases, bundle openings
  modules.push_back(std::make_unique<ConfigModule>());    // configuration tables, game settings, account migration
  modules.push_back(std::make_unique<ContentModule>());   // content packages and their bucket listing
  modules.push_back(std::make_unique<TelemetryModule>());  // "WriteTelemetryEvents"
  modules.push_back(std::make_unique<PlayerServicesModule>());  // player segments, push registration
  modules.push_back(std::make_unique<ProductionModule>());  // welcome-back price, offerwall, vidling rank-ups
  modules.push_back(std::make_unique<RunModule>());       // prestige counts and collected missions per world
  modules.push_back(std::make_unique<GamesModule>());       // milestone rewards, room cards
  modules.push_back(std::make_unique<LeaderboardsModule>());  // leaderboard reads; scores written by grants
  modules.push_back(std::make_unique<StoreModule>());  // real-money receipts, the VIP subscription
  return modules;
}

}  // namespace Server
