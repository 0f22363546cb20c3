/*
 * Lets a player join a running event and, once it is over, collect the rewards their trophies
 * earned. Both functions hang on the occurrence's save id: joining writes a row under it, and
 * claiming needs that row, reads the score board named after it and stores its reply under it. The
 * trophy balance is emptied at the first join and again after a claim, so one event's trophies
 * don't carry into the next. A claim checks everything first, then opens each reward and merges
 * the results into a single reply.
 */
#include "server/meta/event_functions.h"

#include <fmt/format.h>

#include "backend/rules/event_rules.h"
#include "backend/wire/meta_wire.h"
#include "core/items/gacha_opening.h"
#include "engine/core/log.h"
#include "server/inventory/inventory_module.h"
#include "server/items/idempotency_store.h"
#include "server/items/item_grants.h"
#include "server/items/player_prestige.h"
#include "server/items/server_tables.h"
#include "server/leaderboards/leaderboard_scores.h"
#include "server/meta/meta_requests.h"

namespace Server::EventFunctions {
namespace {

using Tables = Scripts::Configs::ConfigTables;
namespace Rules = Scripts::EventRules;
using MetaRequests::Refusal;

bool Joined(RequestContext& ctx, const std::string& saveId) {
  auto st = ctx.Db.Prepare("SELECT 1 FROM event_joins WHERE player_id = ?1 AND save_id = ?2");
  st.Bind(1, ctx.PlayerId).Bind(2, saveId);
  return st.Step();
}

// Debits exactly the balance held. A balance of zero or less needs no debit and counts as success,
// so false means only that the debit failed.
bool ZeroTrophies(RequestContext& ctx) {
  const int64_t trophies = ItemGrants::Balance(ctx, TrophyCurrency);
  return trophies <= 0 || ItemGrants::Debit(ctx, TrophyCurrency, trophies);
}

// Adds one opening's reply to the claim's.
void Merge(Json& into, const Json& part) {
  // Both replies must already hold the two members; reading a missing key of a const Json is
  // undefined. Grants are appended as they come, without joining equal ones.
  for (const Json& grant : part["ItemGrantResults"]) into["ItemGrantResults"].push_back(grant);
  // Amounts are summed per currency, a new one starting from 0: {A: 50} merged with {A: 20, B: 5}
  // gives {A: 70, B: 5}.
  for (auto it = part["Currencies"].begin(); it != part["Currencies"].end(); ++it)
    into["Currencies"][it.key()] = into["Currencies"].value(it.key(), int64_t{0}) + it->get<int64_t>();
}

}  // namespace

// The save id "E1" gives "E1-TR". The claim reads the player's score and the board under this
// name, so whatever writes the scores must use the same one.
std::string TrophyStatistic(const std::string& saveId) { return saveId + "-TR"; }

FunctionResult JoinEvent(RequestContext& ctx, const Json& args) {
  Scripts::JoinEventRequest request;
  if (!MetaRequests::Read(args, Scripts::JoinEventFunction, request) || request.EventId.empty())
    return Refusal("JoinEvent needs an EventId");
  const auto tables = ServerTables(ctx.Settings).ForVersion(request.ConfigVersion);
  if (!tables) return Refusal(fmt::format("Configuration version {} is not the server's", request.ConfigVersion));
  // The event rules count in seconds, the request's clock in milliseconds.
  const auto occurrence = Rules::RunningOccurrence(*tables, request.EventId, static_cast<double>(ctx.NowMs) / 1000);
  if (!occurrence) return Refusal(fmt::format("The event {} is not running", request.EventId.substr(0, 64)));
  // An event's world carries the event's own id, so the worlds are searched for that id.
  bool worldExists = false;
  for (const auto& world : tables->Worlds) worldExists |= world.Id == request.EventId;
  if (!worldExists) return Refusal(fmt::format("The event {} has no world", request.EventId));
  auto join = ctx.Db.Prepare(
      "INSERT INTO event_joins (player_id, save_id, event_id, joined_ms) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT(player_id, save_id) DO NOTHING");
  if (!join.Bind(1, ctx.PlayerId).Bind(2, occurrence->SaveId).Bind(3, request.EventId).Bind(4, ctx.NowMs).Run())
    return FunctionResult::Error("Could not record the join");
  // The insert does nothing for a player already in this occurrence, leaving zero changes.
  // Returning here keeps a repeated join from wiping trophies earned since the first. The count
  // must be read before another statement runs.
  if (ctx.Db.Changes() == 0) return FunctionResult::Ok();  // joined before: nothing more
  if (!InventoryModule::EnsureStartingBalances(ctx) || !ZeroTrophies(ctx))
    return FunctionResult::Error("Could not start the event's trophies");
  return FunctionResult::Ok();
}

FunctionResult ClaimEventRewards(RequestContext& ctx, const Json& args) {
  Scripts::ClaimEventRewardsRequest request;
  if (!MetaRequests::Read(args, Scripts::ClaimEventRewardsFunction, request) || request.EventId.empty())
    return Refusal("ClaimEventRewards needs an EventId, a SaveId and a Seed");
  const auto tables = ServerTables(ctx.Settings).ForVersion(request.ConfigVersion);
  if (!tables) return Refusal(fmt::format("Configuration version {} is not the server's", request.ConfigVersion));
  // The occurrence is derived from the SaveId alone, so it also has to be matched against the
  // EventId of the request.
  const auto occurrence = Rules::OccurrenceOfSaveId(*tables, request.SaveId);
  if (!occurrence || occurrence->EventId != request.EventId)
    return Refusal(fmt::format("{} names no occurrence of the event {}", request.SaveId.substr(0, 64),
                               request.EventId.substr(0, 64)));
  // Looked up before the seed check because the seed depends on the prestige: after a prestige
  // change, a repeat carrying the old seed would be refused instead of getting its first reply.
  if (auto stored = Idempotency::StoredReply(ctx, Scripts::ClaimEventRewardsFunction, request.SaveId))
    return FunctionResult::Ok(*stored);
  if (!Joined(ctx, request.SaveId)) return Refusal(fmt::format("The player never joined {}", request.SaveId));
  if (!occurrence->Ended(static_cast<double>(ctx.NowMs) / 1000))
    return Refusal(fmt::format("{} has not ended yet", request.SaveId));
  const int prestige = PlayerPrestige::Count(ctx, *tables, request.EventId).value_or(0);
  // Worked out here from the player, the prestige and the save id. The request's seed is only
  // compared with it, so the game can't choose its draw.
  const uint32_t seed = Rules::ClaimSeed(ctx.PlayerId, prestige, request.SaveId);
  if (request.Seed != seed) return Refusal(fmt::format("Seed {} is not the claim's", request.Seed));

  const std::string statistic = TrophyStatistic(request.SaveId);
  // A player without a score on the board claims with 0 trophies.
  const int64_t trophies = LeaderboardScores::Value(ctx, statistic, ctx.PlayerId).value_or(0);
  std::vector<int32_t> board;
  // Placing is judged from these scores alone, at most 100 of them.
  for (const auto& row : LeaderboardScores::Top(ctx, statistic, 0, 100)) board.push_back(row.Value);
  // at() throws for an unknown id; it relies on the occurrence having come from these same tables.
  const Scripts::Configs::EventConfig& event = tables->Events.at(request.EventId);

  const PublishedTables& published = ServerTables(ctx.Settings);
  // Rewards are opened at the main world's prestige; the event world's own count only goes into
  // the seed.
  const int mainPrestige = PlayerPrestige::Count(ctx, *tables, published.MainWorldId).value_or(0);
  Json reply{{"ItemGrantResults", Json::array()}, {"Currencies", Json::object()}};
  // Each reward uses the same seed, but the owned cards are read anew each time, so a card granted
  // by one reward counts as owned when the next is opened.
  for (const Scripts::Configs::EventReward* reward : Rules::ClaimedRewards(event, trophies, board)) {
    const auto opening = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(
        *tables, published.MainWorldId, reward->Reward, mainPrestige, ItemGrants::OwnedCardIds(ctx, *tables), seed);
    auto granted = ItemGrants::GrantOpening(ctx, *tables, opening, "Event reward " + reward->Reward);
    if (!granted) return FunctionResult::Error("Could not grant the event's rewards");
    Merge(reply, *granted);
  }
  // Comes after the loop, so the trophies are emptied only once the rewards have been granted.
  if (!InventoryModule::EnsureStartingBalances(ctx) || !ZeroTrophies(ctx))
    return FunctionResult::Error("Could not close the event's trophies");
  // Stored even when no reward was reached, so a later repeat gets the same empty reply.
  if (!Idempotency::StoreReply(ctx, Scripts::ClaimEventRewardsFunction, request.SaveId, reply))
    return FunctionResult::Error("Could not record the claim");
  return FunctionResult::Ok(reply);
}

}  // namespace Server::EventFunctions
