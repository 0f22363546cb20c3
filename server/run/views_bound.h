#pragma once
// The most views a run of a world can have earned, from the configuration
// and the server's clock alone. The device holds the views, so the server
// cannot check the TotalViews a prestige states; it bounds them instead.
//
// The bound is a fixed point: the rooms' levels are bought with the run's
// views, so views V buy at most level L(V) of each room (a level costs at
// least Mult x Coefficient^level), and the rooms at those levels earn at most
//   rate(V) = sum over rooms of RevenueBase x L(V) x milestone(L(V)) x money / time
// per second, where money is every card at its best rank times the gear,
// the booster and the VIP doubling, and time is the shortest cycle the cards
// allow. A run of S seconds then earns V <= S x rate(V); the largest such V
// is the bound. S is the run's server time plus a day, times 100: offline
// earnings counted by the device's clock, time warps and the production
// seconds of rewards all pay time the server's clock did not see.
#include "backend/config/config_tables.h"

namespace Server::ViewsBound {

inline constexpr double SlackSeconds = 24 * 3600;
inline constexpr double SlackFactor = 100;

// The seconds of production a run of `elapsedSeconds` (server time) may pay.
double PayableSeconds(double elapsedSeconds);

// The largest lifetime views of a run of `world` at `prestige` that lasted
// `seconds` of production; 0 for a world without rooms.
double MostViews(const Scripts::Configs::ConfigTables& tables, const Scripts::Configs::WorldConfig& world,
                 int prestige, double seconds);

}  // namespace Server::ViewsBound
