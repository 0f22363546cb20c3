/*
 * Ties the meta features into the server: it gives the module registry their functions and the
 * database their tables, and pays the social link rewards itself. The other functions live in
 * their own namespaces and are only registered here. A link payment goes from checking the
 * arguments through the link table and the stored replies to the balance, and ends by storing its
 * reply, which is what makes the reward a one-time one.
 */
#include "server/meta/meta_module.h"

#include <fmt/format.h>

#include "backend/wire/meta_wire.h"
#include "engine/core/log.h"
#include "server/inventory/inventory_module.h"
#include "server/items/idempotency_store.h"
#include "server/items/item_grants.h"
#include "server/meta/daily_deals.h"
#include "server/meta/event_functions.h"
#include "server/meta/meta_requests.h"
#include "server/meta/social_links.h"
#include "server/meta/timed_rewards.h"

namespace Server {
namespace {

using MetaRequests::Refusal;

constexpr const char* kHardCurrency = "HA";
constexpr const char* kSocialLinkClicked = Scripts::SocialLinkClickedFunction;

FunctionResult SocialLinkClicked(RequestContext& ctx, const Json& args) {
  // The order of the tests matters: args must be known to be an object, and a member to exist,
  // before it is read, since reading a missing key of a const Json is undefined.
  if (!args.is_object() || !args.contains("Name") || !args["Name"].is_string() || !args.contains("Amount") ||
      !args["Amount"].is_number_integer())
    return Refusal("socialLinkClicked needs the link's Name and its Amount");
  const std::string name = args["Name"].get<std::string>();
  // Keep this shared pointer for the whole function: `link` below points into the table it owns.
  const auto links = SocialLinks::For(ctx.Settings.ConfigFolder);
  const SocialLink* link = links->Find(name);
  if (!link) return Refusal(fmt::format("socialLinkClicked: no link named {}", name.substr(0, 64)));
  // The Amount sent is only compared; what gets paid is the table's. This comes before the reply
  // lookup, so a repeat with a different Amount is refused too.
  if (args["Amount"].get<int64_t>() != link->RewardAmount)
    return Refusal(fmt::format("socialLinkClicked: {} pays {}, not {}", name, link->RewardAmount,
                               args["Amount"].get<int64_t>()));
  // The link's name is the key, so a second click finds the first reply and returns before
  // anything is paid.
  if (auto stored = Idempotency::StoredReply(ctx, "socialLinkClicked", name)) return FunctionResult::Ok(*stored);
  if (!InventoryModule::EnsureStartingBalances(ctx) || !ItemGrants::AddCurrency(ctx, kHardCurrency, link->RewardAmount))
    return FunctionResult::Error("socialLinkClicked: the reward could not be paid");
  const Json reply{{"Currency", kHardCurrency}, {"Amount", link->RewardAmount}};
  if (!Idempotency::StoreReply(ctx, "socialLinkClicked", name, reply))
    return FunctionResult::Error("socialLinkClicked: the reward could not be recorded");
  return FunctionResult::Ok(reply);
}

}  // namespace

std::vector<Migration> MetaModule::Migrations() const {
  // The scripts run as one migration, version 1. The first is made a std::string because two plain
  // character pointers can't be added.
  return {{1, std::string(TimedRewards::CreateTablesSql) + EventFunctions::CreateTablesSql + DailyDeals::CreateTablesSql,
           nullptr}};
}

// The names registered are the same constants the handlers use to read requests and, in most
// cases, to store replies.
void MetaModule::Register(ModuleRegistry& registry) {
  registry.AddFunction(kSocialLinkClicked, SocialLinkClicked);
  registry.AddFunction(Scripts::GrantVIPRewardFunction, TimedRewards::GrantVIPReward);
  registry.AddFunction(Scripts::GetSubRewardFunction, TimedRewards::GetSubReward);
  registry.AddFunction(Scripts::JoinEventFunction, EventFunctions::JoinEvent);
  registry.AddFunction(Scripts::ClaimEventRewardsFunction, EventFunctions::ClaimEventRewards);
  registry.AddFunction(Scripts::PurchaseDailyDealFunction, DailyDeals::PurchaseDailyDeal);
}

}  // namespace Server
