/*
 * Decides whether a world's free crate may be bought and refills the currency that pays for it.
 * Refusal checks the currency and the bundle against the world's configuration and the player's
 * prestige. RecordSpent starts the waiting period by writing a free_crate_spent row, and Recharge
 * ends it by topping up the balance and deleting that row. No timer runs, so a unit returns only
 * when Recharge is called, which must happen before the balance is debited.
 */
#include "server/items/free_crate.h"

#include <cmath>
#include <set>

#include <fmt/format.h>

#include "backend/rules/free_crate_rules.h"
#include "server/items/item_grants.h"
#include "server/items/player_prestige.h"

namespace Server::FreeCrate {

bool IsFreeCrateCurrency(const Scripts::Configs::ConfigTables& tables, const std::string& currency) {
  return Scripts::FreeCrateRules::RechargeSeconds(tables, currency).has_value();
}

std::optional<std::string> Refusal(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables,
                                   const std::string& worldId, const std::string& currency, const std::string& itemId) {
  const Scripts::Configs::WorldConfig* world = nullptr;
  for (const auto& w : tables.Worlds)
    if (w.Id == worldId) world = &w;
  if (!world) return "No world " + worldId;
  if (world->FreeCrateCurrency != currency)
    return fmt::format("The free crate of {} is bought with {}, not {}", worldId, world->FreeCrateCurrency, currency);
  const std::optional<int> prestige = PlayerPrestige::Count(ctx, tables, worldId);
  if (!prestige) return "No world " + worldId;
  const std::string bundle = Scripts::FreeCrateRules::BundleId(tables, *world, *prestige);
  // The expected bundle depends on the prestige, so a request for the bundle of an earlier
  // prestige is refused.
  if (bundle != itemId)
    return fmt::format("The free crate of {} at prestige {} is {}, not {}", worldId, *prestige, bundle, itemId);
  return std::nullopt;
}

bool Recharge(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables) {
  std::set<std::string> currencies;
  // A set, so a currency shared by several worlds is handled once.
  for (const auto& world : tables.Worlds)
    if (!world.FreeCrateCurrency.empty()) currencies.insert(world.FreeCrateCurrency);
  for (const std::string& currency : currencies) {
    auto spent = ctx.Db.Prepare("SELECT spent_ms FROM free_crate_spent WHERE player_id = ?1 AND currency = ?2");
    spent.Bind(1, ctx.PlayerId).Bind(2, currency);
    if (!spent.Step()) continue;  // never spent here: the starting unit is still held
    const double seconds = Scripts::FreeCrateRules::RechargeSeconds(tables, currency).value_or(0);
    // A period of 1.5 seconds adds 1500 ms to the time of spending; a missing or negative period
    // counts as 0.
    const int64_t backMs = spent.Int(0) + static_cast<int64_t>(std::llround(std::max(0.0, seconds) * 1000));
    if (ctx.NowMs < backMs) continue;
    const int64_t balance = ItemGrants::Balance(ctx, currency);
    // Tops up to 1 instead of adding 1: a balance of 0 gains one unit, a balance of 3 gains none.
    // The record is deleted in both cases.
    if (balance < 1 && !ItemGrants::AddCurrency(ctx, currency, 1 - balance)) return false;
    auto done = ctx.Db.Prepare("DELETE FROM free_crate_spent WHERE player_id = ?1 AND currency = ?2");
    if (!done.Bind(1, ctx.PlayerId).Bind(2, currency).Run()) return false;
  }
  return true;
}

bool RecordSpent(RequestContext& ctx, const std::string& currency) {
  // Spending again overwrites the time, so the period restarts from the latest purchase.
  auto st = ctx.Db.Prepare(
      "INSERT INTO free_crate_spent (player_id, currency, spent_ms) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (player_id, currency) DO UPDATE SET spent_ms = excluded.spent_ms");
  return st.Bind(1, ctx.PlayerId).Bind(2, currency).Bind(3, ctx.NowMs).Run();
}

}  // namespace Server::FreeCrate
