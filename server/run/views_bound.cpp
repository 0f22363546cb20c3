#include "server/run/views_bound.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/items/item_rules.h"
#include "server/items/server_tables.h"

namespace Server::ViewsBound {
namespace {

using Scripts::Configs::ConfigTables;
using Scripts::Configs::GeneratorSlotDefinition;
using Scripts::Configs::GeneratorStatConfig;
using Scripts::Configs::ItemDefinition;

constexpr double MostLevels = std::numeric_limits<uint32_t>::max();
constexpr double ShortestCycle = 0.001;  // the game's own floor on a cycle
constexpr double BoosterAndVip = 2 * 2;

// The highest rank an item can hold: the end of its rank-cost list (or its
// last multiplier step, when that is further).
int32_t HighestRank(const ConfigTables& tables, const ItemDefinition& item) {
  int32_t rank = item.Multipliers.empty() ? 0 : item.Multipliers.back().first;
  const auto costs = tables.Costs.find({item.World, item.Type, item.Rarity});
  if (costs != tables.Costs.end()) rank = std::max(rank, static_cast<int32_t>(costs->second.size()));
  return rank;
}

// The largest multiplier an item gives at any rank it can hold.
double BestMultiplier(const ConfigTables& tables, const ItemDefinition& item, bool soft) {
  double best = 1;
  const int32_t highest = HighestRank(tables, item);
  for (int32_t rank = 0; rank <= highest; ++rank)
    if (auto m = Scripts::ItemRules::Multiplier(item, rank, soft); m && std::isfinite(*m)) best = std::max(best, *m);
  return best;
}

bool Affects(const ItemDefinition& item, const std::string& generatorId) {
  return item.AffectId == generatorId || item.AffectId == "global";
}

struct Room {
  const GeneratorStatConfig* Stats = nullptr;
  const GeneratorSlotDefinition* Row = nullptr;
  double Money = 1;  // the best revenue multiplier of every source together
  double Cycle = 1;  // the shortest cycle, in seconds
};

std::vector<Room> Rooms(const ConfigTables& tables, const Scripts::Configs::WorldConfig& world, int prestige) {
  std::vector<Room> rooms;
  const auto* rows = SlotRows(tables, world, prestige);
  if (!rows) return rooms;
  for (const GeneratorSlotDefinition& row : *rows) {
    Room room;
    room.Row = &row;
    for (const auto& stats : tables.GeneratorSlots)
      if (stats.Id == row.Id && (stats.World == world.ConfigId || !room.Stats)) room.Stats = &stats;
    if (!room.Stats) continue;
    double money = 1, time = 1, gear = 0;
    for (const auto* cards : {&tables.Managers, &tables.Businesses})
      for (const auto& [id, card] : *cards) {
        if (!Affects(card, row.Id)) continue;
        money *= BestMultiplier(tables, card, true);
        time *= BestMultiplier(tables, card, false);
      }
    for (const auto& [id, item] : tables.Gear)
      if (Affects(item, row.Id)) gear += BestMultiplier(tables, item, true);
    room.Money = money * std::max(gear, 1.0) * BoosterAndVip;
    room.Cycle = std::max(static_cast<double>(room.Stats->ProductionTime) / time, ShortestCycle);
    rooms.push_back(room);
  }
  return rooms;
}

// The highest level `views` can have bought: level k costs at least
// Mult x Coefficient^k + Add, and reaching level L means buying level L - 1.
double HighestLevel(const GeneratorStatConfig& stats, double views) {
  if (!(stats.Coefficient > 1) || !(stats.Mult > 0)) return MostLevels;
  const double budget = views + std::max(0.0, -stats.Add);
  if (budget < stats.Mult) return 2;
  const double bought = std::floor(std::log(budget / stats.Mult) / std::log(stats.Coefficient));
  return std::min(bought + 2, MostLevels);
}

double MilestoneMultiplier(const GeneratorSlotDefinition& row, double level) {
  double best = 1;
  for (const auto& [at, multiplier] : row.Milestone)
    if (at <= level && std::isfinite(multiplier)) best = std::max(best, multiplier);
  return best;
}

double Rate(const std::vector<Room>& rooms, double views) {
  double rate = 0;
  for (const Room& room : rooms) {
    const double level = HighestLevel(*room.Stats, views);
    rate += std::max(room.Stats->RevenueBase, 0.0) * level * MilestoneMultiplier(*room.Row, level) * room.Money /
            room.Cycle;
  }
  return rate;
}

}  // namespace

double PayableSeconds(double elapsedSeconds) {
  return (std::max(elapsedSeconds, 0.0) + SlackSeconds) * SlackFactor;
}

double MostViews(const ConfigTables& tables, const Scripts::Configs::WorldConfig& world, int prestige,
                 double seconds) {
  const std::vector<Room> rooms = Rooms(tables, world, prestige);
  if (rooms.empty() || !(seconds > 0)) return 0;
  // From above: seconds x rate(V) grows with the logarithm of V, so starting
  // past the fixed point every step moves down to it and never below it.
  double views = std::numeric_limits<double>::max();
  for (int step = 0; step < 200; ++step) {
    const double next = seconds * Rate(rooms, views);
    if (!std::isfinite(next)) return std::numeric_limits<double>::max();
    if (next >= views * (1 - 1e-12)) break;
    views = next;
  }
  return views;
}

}  // namespace Server::ViewsBound
