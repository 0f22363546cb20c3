#pragma once
// Scores on the server's leaderboards. Only the server writes them, inside
// the transaction of the grant that changes them (an SU deposit sets
// "<world id>-SU"; trophies earned in an event occurrence add to
// "<save id>-TR"); no client request writes a score.
//
// A board orders its rows by value (highest first), then by the time the
// value was reached (earliest first), then by player id; positions are
// zero-based and contiguous. Values are 32-bit, clamped at the ends.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/server_module.h"

namespace Server::LeaderboardScores {

inline constexpr const char* CreateTableSql =
    "CREATE TABLE leaderboard_scores ("
    "  statistic TEXT NOT NULL, player_id TEXT NOT NULL, value INTEGER NOT NULL, reached_ms INTEGER NOT NULL,"
    "  PRIMARY KEY (statistic, player_id));"
    "CREATE INDEX leaderboard_order ON leaderboard_scores (statistic, value DESC, reached_ms, player_id);";

inline constexpr size_t MaxStatisticLength = 128;

// Sets the player's value; the time it was reached moves only when it changes.
bool Set(RequestContext& ctx, const std::string& statistic, int64_t value);
// Adds to the player's value (from 0 when the player has none yet).
bool Add(RequestContext& ctx, const std::string& statistic, int64_t delta);
std::optional<int32_t> Value(RequestContext& ctx, const std::string& statistic, const std::string& playerId);

struct Row {
  std::string PlayerId;
  int32_t Value = 0;
  int32_t Position = 0;  // zero-based
};
// `count` rows from `start` (zero-based), in board order.
std::vector<Row> Top(RequestContext& ctx, const std::string& statistic, int32_t start, int32_t count);
// The player's own row, or nothing when the player has no value on the board.
std::optional<Row> Around(RequestContext& ctx, const std::string& statistic, const std::string& playerId);

}  // namespace Server::LeaderboardScores
