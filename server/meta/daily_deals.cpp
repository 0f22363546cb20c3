/*
 * Sells one more copy of an owned card at a price that climbs with each purchase inside a time
 * window kept per player and world. A request is first checked against the configuration tables
 * and the player's cards, then tied to a window, then looked up among the stored replies, and only
 * after that charged, granted and counted. The window's start time links the pieces: it is part of
 * both the purchase count's key and the stored reply's key, so a new window starts again from
 * zero. The order matters, because the reply lookup has to precede the count check and the reply
 * is stored last.
 */
#include "server/meta/daily_deals.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/wire/meta_wire.h"
#include "engine/core/log.h"
#include "server/inventory/inventory_module.h"
#include "server/items/idempotency_store.h"
#include "server/items/item_grants.h"
#include "server/items/player_prestige.h"
#include "server/items/server_catalog.h"
#include "server/items/server_tables.h"
#include "server/meta/meta_requests.h"
#include "server/production/server_tables.h"

namespace Server::DailyDeals {
namespace {

using Scripts::Configs::ConfigTables;
using Scripts::Configs::ItemDefinition;

using MetaRequests::Refusal;

// One minute of tolerance on the longest window allowed, so that a game clock slightly ahead of
// the server's does not get its deal end cut short.
constexpr int64_t kEndSlackMs = 60 * 1000;

// Searches the managers first, then the businesses; null when neither has the id. The result
// points into `tables`, so the caller must keep those tables alive while using it.
const ItemDefinition* DealCard(const ConfigTables& tables, const std::string& id) {
  for (const auto* table : {&tables.Managers, &tables.Businesses}) {
    auto it = table->find(id);
    if (it != table->end()) return &it->second;
  }
  return nullptr;
}

// Half open: a purchase at exactly EndMs is already outside. StartMs also serves as the window's
// identity in the purchase rows.
struct Window {
  int64_t StartMs = 0;
  int64_t EndMs = 0;
};

// The running window of the world, or a new one from now.
std::optional<Window> CurrentWindow(RequestContext& ctx, const std::string& worldId, int prestige, double dealEnd,
                                    double dealLength) {
  auto st = ctx.Db.Prepare("SELECT start_ms, end_ms, prestige FROM daily_deal_windows WHERE player_id = ?1 AND world_id = ?2");
  st.Bind(1, ctx.PlayerId).Bind(2, worldId);
  // The saved row counts only while its end lies ahead and the prestige is unchanged; otherwise
  // the code below replaces it.
  if (st.Step() && ctx.NowMs < st.Int(1) && st.Int(2) == prestige) return Window{st.Int(0), st.Int(1)};
  // The length is in seconds: 3600 allows an end up to 3,660,000 ms from now, slack included. A
  // negative length counts as zero.
  const int64_t longest = ctx.NowMs + static_cast<int64_t>(std::max(0.0, dealLength) * 1000) + kEndSlackMs;
  // Clamped before the cast because converting a double beyond the int64 range is undefined; the
  // upper bound gives 1e16 ms, which still fits.
  const int64_t asked = static_cast<int64_t>(std::clamp(dealEnd, 0.0, 1e13) * 1000);
  if (asked <= ctx.NowMs) return std::nullopt;
  // The earlier end wins: with a length of 3600 s, a request for 5000 s ahead gets 3660 s, and one
  // for 1000 s ahead gets 1000 s.
  Window w{ctx.NowMs, std::min(asked, longest)};
  // The table holds one window per player and world, so a new one overwrites the old. Purchase
  // rows of the old window stay, but are no longer found because their start differs.
  auto put = ctx.Db.Prepare(
      "INSERT INTO daily_deal_windows (player_id, world_id, start_ms, end_ms, prestige) VALUES (?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT(player_id, world_id) DO UPDATE SET start_ms = excluded.start_ms, end_ms = excluded.end_ms, "
      "prestige = excluded.prestige");
  if (!put.Bind(1, ctx.PlayerId).Bind(2, worldId).Bind(3, w.StartMs).Bind(4, w.EndMs).Bind(5, int64_t{prestige}).Run())
    return std::nullopt;
  return w;
}

// No row means the card was not yet bought in this window, hence 0.
int64_t Bought(RequestContext& ctx, const std::string& worldId, int64_t windowStart, const std::string& card) {
  auto st = ctx.Db.Prepare(
      "SELECT count FROM daily_deal_purchases WHERE player_id = ?1 AND world_id = ?2 AND window_start_ms = ?3 "
      "AND card_id = ?4");
  st.Bind(1, ctx.PlayerId).Bind(2, worldId).Bind(3, windowStart).Bind(4, card);
  return st.Step() ? st.Int(0) : 0;
}

}  // namespace

FunctionResult PurchaseDailyDeal(RequestContext& ctx, const Json& args) {
  Scripts::PurchaseDailyDealRequest request;
  if (!MetaRequests::Read(args, Scripts::PurchaseDailyDealFunction, request) || request.CardId.empty())
    return Refusal("PurchaseDailyDeal needs a CardId, NumPurchased, Currency, Rarity and DealEnd");
  const auto tables = ServerTables(ctx.Settings).ForVersion(request.ConfigVersion);
  if (!tables) return Refusal(fmt::format("Configuration version {} is not the server's", request.ConfigVersion));
  const auto* world = Production::RequestWorld(*tables, request);
  if (!world) return Refusal("PurchaseDailyDeal: no such world");
  const ItemDefinition* card = DealCard(*tables, request.CardId);
  // A card may name its world by either identifier, so it is refused only when neither matches.
  // Refusal logs its message, which is why an id taken from the request is cut to 64 characters.
  if (!card || (card->World != world->ConfigId && card->World != world->Id))
    return Refusal(fmt::format("{} is no vidling or business of {}", request.CardId.substr(0, 64), world->Id));
  // A world with no prestige count is treated as prestige 0.
  const int prestige = PlayerPrestige::Count(ctx, *tables, world->Id).value_or(0);
  if (card->UnlockPrestige > prestige)
    return Refusal(fmt::format("{} unlocks at prestige {}", card->Id, card->UnlockPrestige));
  if (request.Rarity != static_cast<int32_t>(card->Rarity))
    return Refusal(fmt::format("{} is not of rarity {}", card->Id, request.Rarity));
  if (request.Currency != world->SecondaryCurrency)
    return Refusal(fmt::format("Daily deals of {} are paid in {}", world->Id, world->SecondaryCurrency));
  const auto row = std::find_if(tables->DailyDealsDefinitions.begin(), tables->DailyDealsDefinitions.end(),
                                [&](const auto& d) { return d.Rarity == card->Rarity; });
  if (row == tables->DailyDealsDefinitions.end()) return Refusal(fmt::format("No daily deal row for {}", card->Id));
  if (!ItemGrants::OwnedCardIds(ctx, *tables).contains(card->Id))
    return Refusal(fmt::format("{} is not owned", card->Id));

  // Comes after the checks above because it may write a new window row; a request refused earlier
  // leaves the running window as it was.
  const auto window = CurrentWindow(ctx, world->Id, prestige, request.DealEnd, Production::Settings(ctx.Settings)->DailyDealLength);
  if (!window) return Refusal("PurchaseDailyDeal: the deal has already ended");
  // NumPurchased is part of the key, so the second copy of a card is a new purchase while a resend
  // of the first is not.
  const std::string key = fmt::format("{}|{}|{}|{}", world->Id, window->StartMs, card->Id, request.NumPurchased);
  // Must precede the count check: a resent first purchase still says 0 while the count is already
  // 1, and would be refused there instead of getting its reply.
  if (auto stored = Idempotency::StoredReply(ctx, Scripts::PurchaseDailyDealFunction, key))
    return FunctionResult::Ok(*stored);
  const int64_t bought = Bought(ctx, world->Id, window->StartMs, card->Id);
  if (request.NumPurchased != bought)
    return Refusal(fmt::format("{} was bought {} times in this deal, not {}", card->Id, bought, request.NumPurchased));

  // With StartCost 10 and AddCost 5, the third copy (bought = 2) costs 20. Both factors are
  // widened first so the product can't overflow 32 bits.
  const int64_t price = int64_t{row->StartCost} + int64_t{row->AddCost} * bought;
  if (!InventoryModule::EnsureStartingBalances(ctx)) return FunctionResult::Error("Could not read the balances");
  // A negative price is refused before Debit is called.
  if (price < 0 || !ItemGrants::Debit(ctx, request.Currency, price))
    return Refusal(fmt::format("Not enough {} for {} ({})", request.Currency, card->Id, price));
  const auto catalog = ServerCatalog::For(ctx.Settings);
  const Backend::CatalogItem* item = catalog->Find(card->Id);
  if (!item) return FunctionResult::Error(card->Id + " is not in the catalog");
  auto granted = ItemGrants::AddCards(ctx, *item, 1);
  if (!granted) return FunctionResult::Error("Could not grant the card");
  // The first purchase inserts a count of 1 and later ones add to it; the next request must send
  // this new number as its NumPurchased.
  auto count = ctx.Db.Prepare(
      "INSERT INTO daily_deal_purchases (player_id, world_id, window_start_ms, card_id, count) VALUES (?1, ?2, ?3, ?4, 1) "
      "ON CONFLICT(player_id, world_id, window_start_ms, card_id) DO UPDATE SET count = count + 1");
  if (!count.Bind(1, ctx.PlayerId).Bind(2, world->Id).Bind(3, window->StartMs).Bind(4, card->Id).Run())
    return FunctionResult::Error("Could not count the purchase");
  // Currencies stays empty: the reply reports the card granted, not the amount debited.
  const Json reply{{"ItemGrantResults", Json::array({std::move(*granted)})}, {"Currencies", Json::object()}};
  if (!Idempotency::StoreReply(ctx, Scripts::PurchaseDailyDealFunction, key, reply))
    return FunctionResult::Error("Could not record the purchase");
  return FunctionResult::Ok(reply);
}

}  // namespace Server::DailyDeals
