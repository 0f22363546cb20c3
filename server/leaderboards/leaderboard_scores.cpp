/*
 * Keeps one row per player and statistic in an SQL table and reads the board back from it. Add
 * reads the present value and then goes through Set, so the clamp and the rule for the reached
 * time live in one place. Top and Around have to agree on the same order, since a position from
 * Around is used to choose the rows that Top then reads.
 */
#include "server/leaderboards/leaderboard_scores.h"

#include <algorithm>
#include <limits>

namespace Server::LeaderboardScores {
namespace {

// Takes 64 bits so that a sum past the ends is pinned and doesn't wrap: 2147483647 + 5 gives
// 2147483647.
int32_t Clamp(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

bool Set(RequestContext& ctx, const std::string& statistic, int64_t value) {
  // An equal value fails the WHERE, so the row keeps its old reached_ms and the player keeps the
  // place among ties. The same holds when two different sums clamp to the same end.
  auto st = ctx.Db.Prepare(
      "INSERT INTO leaderboard_scores (statistic, player_id, value, reached_ms) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT(statistic, player_id) DO UPDATE SET value = excluded.value, reached_ms = excluded.reached_ms "
      "WHERE value <> excluded.value");
  st.Bind(1, statistic).Bind(2, ctx.PlayerId).Bind(3, static_cast<int64_t>(Clamp(value))).Bind(4, ctx.NowMs);
  return st.Run();
}

bool Add(RequestContext& ctx, const std::string& statistic, int64_t delta) {
  const int64_t now = Value(ctx, statistic, ctx.PlayerId).value_or(0);
  return Set(ctx, statistic, now + delta);
}

std::optional<int32_t> Value(RequestContext& ctx, const std::string& statistic, const std::string& playerId) {
  auto st = ctx.Db.Prepare("SELECT value FROM leaderboard_scores WHERE statistic = ?1 AND player_id = ?2");
  st.Bind(1, statistic).Bind(2, playerId);
  if (!st.Step()) return std::nullopt;
  return static_cast<int32_t>(st.Int(0));
}

std::vector<Row> Top(RequestContext& ctx, const std::string& statistic, int32_t start, int32_t count) {
  std::vector<Row> rows;
  auto st = ctx.Db.Prepare(
      "SELECT player_id, value FROM leaderboard_scores WHERE statistic = ?1 "
      "ORDER BY value DESC, reached_ms, player_id LIMIT ?2 OFFSET ?3");
  st.Bind(1, statistic).Bind(2, static_cast<int64_t>(count)).Bind(3, static_cast<int64_t>(start));
  // Counted on from the offset, not read from the table: start 20 numbers the rows 20, 21, 22.
  int32_t position = start;
  while (st.Step()) rows.push_back(Row{st.Text(0), static_cast<int32_t>(st.Int(1)), position++});
  return rows;
}

std::optional<Row> Around(RequestContext& ctx, const std::string& statistic, const std::string& playerId) {
  auto own = ctx.Db.Prepare(
      "SELECT value, reached_ms FROM leaderboard_scores WHERE statistic = ?1 AND player_id = ?2");
  own.Bind(1, statistic).Bind(2, playerId);
  if (!own.Step()) return std::nullopt;
  const int64_t value = own.Int(0), reached = own.Int(1);
  // Rows ahead of the player's, in board order; each term walks the order index.
  auto ahead = ctx.Db.Prepare(
      "SELECT (SELECT COUNT(*) FROM leaderboard_scores WHERE statistic = ?1 AND value > ?2)"
      " + (SELECT COUNT(*) FROM leaderboard_scores WHERE statistic = ?1 AND value = ?2 AND reached_ms < ?3)"
      " + (SELECT COUNT(*) FROM leaderboard_scores WHERE statistic = ?1 AND value = ?2 AND reached_ms = ?3"
      "    AND player_id < ?4)");
  // With values 90, 70, 70 and the player the later of the two 70s, the terms give 1 + 1 + 0, so
  // position 2.
  ahead.Bind(1, statistic).Bind(2, value).Bind(3, reached).Bind(4, playerId);
  if (!ahead.Step()) return std::nullopt;
  return Row{playerId, static_cast<int32_t>(value), static_cast<int32_t>(ahead.Int(0))};
}

}  // namespace Server::LeaderboardScores
