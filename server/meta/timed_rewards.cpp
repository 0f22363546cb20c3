// "GrantVIPReward" and "GetSubReward": rewards whose right the server checks
// against its own records (the VIP period it holds, the SU balance it holds)
// and whose draw it derives or bounds itself.
#include "server/meta/timed_rewards.h"

#include <fmt/format.h>

#include "backend/wire/meta_wire.h"
#include "core/items/gacha_opening.h"
#include "engine/core/log.h"
#include "server/core/player_store.h"
#include "server/inventory/inventory_module.h"
#include "server/items/idempotency_store.h"
#include "server/items/item_grants.h"
#include "server/items/player_prestige.h"
#include "server/items/server_tables.h"
#include "server/meta/meta_requests.h"
#include "server/production/server_tables.h"
#include "server/store/vip_subscription.h"
#include "toolkit/string_extensions.h"

namespace Server::TimedRewards {
namespace {

using Tables = Scripts::Configs::ConfigTables;

using MetaRequests::Refusal;

// 24 hours, measured from the last grant rather than by calendar day.
constexpr int64_t kVipPeriodMs = 86400LL * 1000;
constexpr const char* kSubscribers = "SU";
// The entry of the player's read-only data that lists the claimed goals.
constexpr const char* kSubRewardKey = "SubReward";

// Opens `bundleId` at the main world's server-held prestige and grants it.
std::optional<Json> OpenAndGrant(RequestContext& ctx, const Tables& tables, const std::string& bundleId, uint32_t seed,
                                 const std::string& source) {
  const PublishedTables& published = ServerTables(ctx.Settings);
  // A missing prestige count is taken as 0. An empty result from this function means the grant
  // failed, and both callers turn that into an error.
  const int prestige = PlayerPrestige::Count(ctx, tables, published.MainWorldId).value_or(0);
  const auto result = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(
      tables, published.MainWorldId, bundleId, prestige, ItemGrants::OwnedCardIds(ctx, tables), seed);
  return ItemGrants::GrantOpening(ctx, tables, result, source);
}

}  // namespace

bool VipSeedWithinClock(uint32_t seed, int64_t nowSeconds) {
  // The device's local time counted as if it were UTC: within the world's
  // time zones of the server's clock.
  const int64_t offset = static_cast<int64_t>(seed) - nowSeconds;
  // Both ends are allowed, from -43,200 to 50,400 seconds: a seed two hours ahead (7,200) passes,
  // one fifteen hours ahead (54,000) does not.
  return offset >= -12 * 3600 && offset <= 14 * 3600;
}

FunctionResult GrantVIPReward(RequestContext& ctx, const Json& args) {
  Scripts::GrantVIPRewardRequest request;
  if (!MetaRequests::Read(args, Scripts::GrantVIPRewardFunction, request) || request.RewardId.empty())
    return Refusal("GrantVIPReward needs a RewardId and a Seed");
  const auto tables = ServerTables(ctx.Settings).ForVersion(request.ConfigVersion);
  if (!tables) return Refusal(fmt::format("Configuration version {} is not the server's", request.ConfigVersion));
  const auto settings = Production::Settings(ctx.Settings);
  if (request.RewardId != settings->VIPReward)
    return Refusal(fmt::format("{} is not the VIP reward", request.RewardId));
  // A repeat of the same claim (a reply lost on the way) gets the first answer.
  const std::string key = std::to_string(request.Seed);
  // Must come before the checks below: the first claim has set last_ms, so its own repeat would be
  // refused as already given today.
  if (auto stored = Idempotency::StoredReply(ctx, Scripts::GrantVIPRewardFunction, key)) return FunctionResult::Ok(*stored);
  const std::optional<int64_t> ends = VipSubscription::EndsMs(ctx.Db, ctx.PlayerId);
  // A period ending at this very millisecond counts as over.
  if (!ends || *ends <= ctx.NowMs) return Refusal("No VIP subscription runs for this player");
  // The seed also drives the draw and comes from the device, so the server bounds it here instead
  // of working it out as it does for subscriber goals.
  if (!VipSeedWithinClock(request.Seed, ctx.NowMs / 1000))
    return Refusal(fmt::format("Seed {} is not the device's clock", request.Seed));
  auto last = ctx.Db.Prepare("SELECT last_ms FROM vip_rewards WHERE player_id = ?1");
  last.Bind(1, ctx.PlayerId);
  // After a grant at 08:00, a claim at 07:59 the next day is refused and one at 08:00 is accepted.
  // A player without a row has never been given the reward and passes.
  if (last.Step() && ctx.NowMs - last.Int(0) < kVipPeriodMs) return Refusal("The VIP reward was already given today");
  // One row per player, overwritten by each grant, since only the latest time is needed for the
  // check above.
  auto record = ctx.Db.Prepare(
      "INSERT INTO vip_rewards (player_id, last_ms) VALUES (?1, ?2) "
      "ON CONFLICT(player_id) DO UPDATE SET last_ms = excluded.last_ms");
  if (!record.Bind(1, ctx.PlayerId).Bind(2, ctx.NowMs).Run()) return FunctionResult::Error("Could not record the reward");
  auto reply = OpenAndGrant(ctx, *tables, request.RewardId, request.Seed, "VIP reward");
  if (!reply) return FunctionResult::Error("Could not grant the VIP reward");
  // Stored under the seed, so only a request with the same seed gets this reply again.
  if (!Idempotency::StoreReply(ctx, Scripts::GrantVIPRewardFunction, key, *reply))
    return FunctionResult::Error("Could not record the grant");
  return FunctionResult::Ok(*reply);
}

// The ids are joined without a separator, player first; the game must build the text the same way
// to arrive at the same seed. The cast keeps the hash's bits, so a hash of -1 becomes
// 4,294,967,295.
uint32_t SubRewardSeed(std::string_view playerId, std::string_view goalId) {
  std::string text(playerId);
  text.append(goalId);
  return static_cast<uint32_t>(Scripts::Orrindale::StringExtensions::GetStableHashCode(text));
}

FunctionResult GetSubReward(RequestContext& ctx, const Json& args) {
  Scripts::GetSubRewardRequest request;
  if (!MetaRequests::Read(args, Scripts::GetSubRewardFunction, request) || request.RewardId.empty())
    return Refusal("GetSubReward needs a RewardId and a Seed");
  const auto tables = ServerTables(ctx.Settings).ForVersion(request.ConfigVersion);
  if (!tables) return Refusal(fmt::format("Configuration version {} is not the server's", request.ConfigVersion));
  // Points into `tables`, which must outlive it. The loop doesn't stop at a match, so the last row
  // with the id would win.
  const Scripts::Configs::SubRewardDefinition* goal = nullptr;
  for (const auto& row : tables->SubRewards)
    if (row.Id == request.RewardId) goal = &row;
  if (!goal) return Refusal(fmt::format("{} is not a subscriber goal", request.RewardId));
  // Answered before the balance and the claimed list are looked at; otherwise a repeat would be
  // refused below as already claimed.
  if (auto stored = Idempotency::StoredReply(ctx, Scripts::GetSubRewardFunction, goal->Id))
    return FunctionResult::Ok(*stored);
  if (!InventoryModule::EnsureStartingBalances(ctx)) return FunctionResult::Error("Could not read the balances");
  // The subscribers are a threshold, not a price: the balance is compared and nothing is debited.
  if (ItemGrants::Balance(ctx, kSubscribers) < goal->SubCount)
    return Refusal(fmt::format("{} needs {} subscribers", goal->Id, goal->SubCount));

  // The claimed goals, which only the server writes.
  Json given = Json{{"RewardsGiven", Json::array()}};
  // The stored object is taken whole, so members other than RewardsGiven survive when it is
  // written back. Text that doesn't parse to the expected shape is passed over and the list starts
  // empty.
  if (auto text = PlayerStore::GetValue(ctx.Db, ctx.PlayerId, PlayerStore::DataKind::ReadOnly, kSubRewardKey)) {
    Json stored = Json::parse(*text, nullptr, false);
    if (stored.is_object() && stored.contains("RewardsGiven") && stored["RewardsGiven"].is_array()) given = stored;
  }
  // A second guard beside the stored reply: a goal in this list is refused even when no reply is
  // found for it.
  for (const Json& id : given["RewardsGiven"])
    if (id.is_string() && id.get<std::string>() == goal->Id) return Refusal(goal->Id + " was already claimed");
  // Changes only the copy in memory; it is saved further down, after the grant has succeeded.
  given["RewardsGiven"].push_back(goal->Id);

  // This empty reply is what a house goal returns: nothing is opened, the Seed isn't checked, and
  // the goal is only recorded as claimed.
  Json reply = Json{{"ItemGrantResults", Json::array()}, {"Currencies", Json::object()}};
  if (!goal->IsHouse()) {
    const uint32_t seed = SubRewardSeed(ctx.PlayerId, goal->Id);
    if (request.Seed != seed) return Refusal(fmt::format("Seed {} is not the goal's", request.Seed));
    // Opens the bundle named by the goal's own RewardId; the request's RewardId holds the goal's
    // id instead.
    auto granted = OpenAndGrant(ctx, *tables, goal->RewardId, seed, "Subscriber goal " + goal->Id);
    if (!granted) return FunctionResult::Error("Could not grant the goal's reward");
    reply = std::move(*granted);
  }
  // Writes the extended list for both kinds of goal, under the clock value of this request.
  if (!PlayerStore::Update(ctx.Db, ctx.PlayerId, PlayerStore::DataKind::ReadOnly, {{kSubRewardKey, given.dump()}},
                           ctx.NowMs))
    return FunctionResult::Error("Could not record the claimed goal");
  if (!Idempotency::StoreReply(ctx, Scripts::GetSubRewardFunction, goal->Id, reply))
    return FunctionResult::Error("Could not record the grant");
  return FunctionResult::Ok(reply);
}

}  // namespace Server::TimedRewards
