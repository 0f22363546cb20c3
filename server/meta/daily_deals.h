#pragma once
// "PurchaseDailyDeal" {CardId, NumPurchased, Currency, Rarity, DealEnd} on the
// server: the card is a vidling or business of the request's world that the
// player owns, unlocked at the server's prestige count, of the rarity its
// definition has; the currency is the world's secondary one; the price is
// StartCost + AddCost x the server's own count of that card bought in the
// current deal window, debited with the card granted in one transaction.
//
// The window is the server's: it starts at a purchase when none runs (ending
// at the request's DealEnd, at most DailyDealLength ahead) and a new one
// starts only when it has expired by the server's clock or the prestige
// changed. A repeat of a purchase (same card, window and NumPurchased) gets
// the first reply; a NumPurchased that is not the server's count is refused
// with ShouldClientReload.
#include "server/server_module.h"

namespace Server::DailyDeals {

inline constexpr const char* CreateTablesSql =
    "CREATE TABLE daily_deal_windows ("
    "  player_id TEXT NOT NULL, world_id TEXT NOT NULL, start_ms INTEGER NOT NULL, end_ms INTEGER NOT NULL,"
    "  prestige INTEGER NOT NULL, PRIMARY KEY (player_id, world_id));"
    "CREATE TABLE daily_deal_purchases ("
    "  player_id TEXT NOT NULL, world_id TEXT NOT NULL, window_start_ms INTEGER NOT NULL, card_id TEXT NOT NULL,"
    "  count INTEGER NOT NULL, PRIMARY KEY (player_id, world_id, window_start_ms, card_id));";

FunctionResult PurchaseDailyDeal(RequestContext& ctx, const Json& args);

}  // namespace Server::DailyDeals
