#pragma once
// The events on the server, all by the server's clock and the shared event
// rules (backend/rules/event_rules.h):
//   "JoinEvent" {EventId, EventCurrency}: only while an occurrence of the
//     event runs and its world exists; records (player, occurrence) once and
//     zeroes the server-held trophies ("TR") at the first join.
//   "ClaimEventRewards" {EventId, SaveId, Seed}: only for an occurrence the
//     player joined, once it has ended, once per occurrence (a repeat gets the
//     first reply); Seed must be the shared claim seed. The trophies are the
//     player's frozen "<SaveId>-TR" score and the place comes from that
//     board; every reward the claim reaches (progress, then placing) is
//     opened with the seed and granted; then "TR" is zeroed.
#include "server/server_module.h"

namespace Server::EventFunctions {

inline constexpr const char* CreateTablesSql =
    "CREATE TABLE event_joins ("
    "  player_id TEXT NOT NULL, save_id TEXT NOT NULL, event_id TEXT NOT NULL, joined_ms INTEGER NOT NULL,"
    "  PRIMARY KEY (player_id, save_id));";

inline constexpr const char* TrophyCurrency = "TR";

FunctionResult JoinEvent(RequestContext& ctx, const Json& args);
FunctionResult ClaimEventRewards(RequestContext& ctx, const Json& args);

// The board of an occurrence's trophies.
std::string TrophyStatistic(const std::string& saveId);

}  // namespace Server::EventFunctions
