#pragma once
// The server's leaderboards, read by the game: "GetLeaderboard" answers
// MaxResultsCount (1 to 100) rows from StartPosition (zero-based) of the
// statistic StatisticName; "GetLeaderboardAroundPlayer" answers the rows
// around the signed-in player's own (an empty list when the player has no
// value there). Each row: PlayerId, DisplayName (null when the player set
// none), Position, StatValue, and with ProfileConstraints the player's
// Profile (tags when ShowTags). Scores are written only by the server's own
// grants (server/leaderboards/leaderboard_scores.h).
#include "server/server_module.h"

namespace Server {

class LeaderboardsModule final : public ServerModule {
 public:
  static constexpr int MaxResults = 100;

  std::string_view Name() const override { return "leaderboards"; }
  std::vector<Migration> Migrations() const override;
  void Register(ModuleRegistry& registry) override;
};

}  // namespace Server
