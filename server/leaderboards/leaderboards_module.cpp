/*
 * Answers two client requests with pages of a leaderboard. Both take the same path: Read checks
 * the body into a BoardRequest or returns the refusal, LeaderboardScores fetches the rows, and
 * RowsJson adds names and, when asked, profiles. They differ in where the window starts: one takes
 * it from the body, the other works it out from the signed-in player's position.
 */
#include "server/leaderboards/leaderboards_module.h"

#include <algorithm>

#include "server/accounts/account_records.h"
#include "server/leaderboards/leaderboard_scores.h"

namespace Server {
namespace {

using Accounts::Invalid;

struct BoardRequest {
  std::string Statistic;
  int32_t StartPosition = 0;
  int32_t MaxResults = 0;
  Json ProfileConstraints;  // null when not asked
};

// A whole number member within [low, high]; `fallback` when absent.
bool ReadCount(const Json& body, const char* name, int32_t low, int32_t high, int32_t fallback, int32_t& out) {
  auto it = body.find(name);
  // An explicit null counts as absent, so it takes the fallback and isn't refused.
  if (it == body.end() || it->is_null()) {
    out = fallback;
    return true;
  }
  if (!it->is_number_integer()) return false;
  // Compared in 64 bits before narrowing, so 4294967297 is refused and doesn't turn into 1.
  const int64_t value = it->get<int64_t>();
  if (value < low || value > high) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// Returns the refusal to send, or nothing once `out` is filled. withStart is false for the request
// that derives its own start, so a StartPosition in that body is ignored, not checked.
std::optional<ClientResult> Read(const Json& body, int32_t defaultCount, bool withStart, BoardRequest& out) {
  if (!body.is_object()) return Invalid("The request must be an object");
  bool bad = false;
  auto statistic = Accounts::TextMember(body, "StatisticName", bad);
  if (bad || !statistic || statistic->empty() || statistic->size() > LeaderboardScores::MaxStatisticLength)
    return Invalid("StatisticName must be a text of 1 to 128 characters");
  out.Statistic = std::move(*statistic);
  if (!ReadCount(body, "MaxResultsCount", 1, LeaderboardsModule::MaxResults, defaultCount, out.MaxResults))
    return Invalid("MaxResultsCount must be a whole number from 1 to 100");
  if (withStart && !ReadCount(body, "StartPosition", 0, std::numeric_limits<int32_t>::max(), 0, out.StartPosition))
    return Invalid("StartPosition must be a whole number of 0 or more");
  auto constraints = body.find("ProfileConstraints");
  if (constraints != body.end() && !constraints->is_null()) {
    if (!constraints->is_object()) return Invalid("ProfileConstraints must be an object");
    out.ProfileConstraints = *constraints;
  }
  return std::nullopt;
}

Json RowsJson(RequestContext& ctx, const std::vector<LeaderboardScores::Row>& rows, const Json& constraints) {
  Json list = Json::array();
  // One prepared statement serves all the rows; Reset has to come before the next Bind, since the
  // previous step leaves the statement in use.
  auto name = ctx.Db.Prepare("SELECT display_name FROM players WHERE id = ?1");
  for (const auto& row : rows) {
    name.Reset();
    name.Bind(1, row.PlayerId);
    Json displayName = nullptr;
    if (name.Step() && !name.IsNull(0)) displayName = name.Text(0);
    Json entry{{"PlayerId", row.PlayerId}, {"DisplayName", std::move(displayName)}, {"Position", row.Position},
               {"StatValue", row.Value}};
    if (!constraints.is_null()) entry["Profile"] = Accounts::ProfileJson(ctx, row.PlayerId, constraints);
    list.push_back(std::move(entry));
  }
  return Json{{"Leaderboard", std::move(list)}, {"Version", 0}};
}

}  // namespace

std::vector<Migration> LeaderboardsModule::Migrations() const {
  return {{1, LeaderboardScores::CreateTableSql, nullptr}};
}

void LeaderboardsModule::Register(ModuleRegistry& registry) {
  registry.AddClientRequest("GetLeaderboard", [](RequestContext& ctx, const Json& body) {
    BoardRequest request;
    if (auto refused = Read(body, 10, true, request)) return *refused;
    auto rows = LeaderboardScores::Top(ctx, request.Statistic, request.StartPosition, request.MaxResults);
    return ClientResult::Success(RowsJson(ctx, rows, request.ProfileConstraints));
  });

  registry.AddClientRequest("GetLeaderboardAroundPlayer", [](RequestContext& ctx, const Json& body) {
    BoardRequest request;
    if (auto refused = Read(body, 1, false, request)) return *refused;
    std::vector<LeaderboardScores::Row> rows;
    if (auto own = LeaderboardScores::Around(ctx, request.Statistic, ctx.PlayerId)) {
      // The player's row in the middle of the window, as far as the board allows.
      const int32_t start = std::max(0, own->Position - (request.MaxResults - 1) / 2);
      // A single row is the one already at hand, so no second query runs. Otherwise a count of 5
      // leaves (5 - 1) / 2 = 2 rows ahead: position 10 starts at 8, position 1 at 0. An even count
      // puts the extra row behind the player: 4 leaves 1 ahead and 2 behind.
      rows = request.MaxResults == 1 ? std::vector{*own}
                                     : LeaderboardScores::Top(ctx, request.Statistic, start, request.MaxResults);
    }
    return ClientResult::Success(RowsJson(ctx, rows, request.ProfileConstraints));
  });
}

}  // namespace Server
