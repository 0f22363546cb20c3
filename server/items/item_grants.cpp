/*
 * Reads and changes the calling player's rows in inventory_items and inventory_currencies. A card
 * is one row whose remaining uses count the copies, while each bundle or time warp gets a row of
 * its own. AddCards and CreateInstance return the written row as JSON with UsesIncrementedBy
 * added, and GrantOpening combines AddCards and AddCurrency for a whole draw. Nothing is undone
 * here: after an empty or false result, earlier writes stand until the caller fails and its
 * transaction is rolled back.
 */
#include "server/items/item_grants.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "backend/items/purchase_date.h"
#include "engine/core/log.h"
#include "engine/net/crypto.h"
#include "server/inventory/inventory_module.h"
#include "server/items/server_catalog.h"
#include "server/items/server_tables.h"
#include "server/leaderboards/leaderboard_scores.h"
#include "toolkit/backend_extensions.h"

namespace Server::ItemGrants {
namespace {

using Engine::Sql::Statement;

// The upper bound of card stacks and balances, 2147483647.
constexpr int64_t kMaxAmount = std::numeric_limits<int32_t>::max();
constexpr const char* kSubscribers = "SU";

// Reads columns by position, so the indexes 0 to 7 must follow the order of kColumns. The three
// nullable columns stay unset when they are NULL, which ToJson and the callers tell apart from 0
// or an empty text.
OwnedInstance Row(const Statement& q) {
  OwnedInstance o;
  o.InstanceId = q.Text(0);
  o.PlayerId = q.Text(1);
  o.ItemId = q.Text(2);
  o.ItemClass = q.Text(3);
  if (!q.IsNull(4)) o.RemainingUses = q.Int(4);
  if (!q.IsNull(5)) o.CustomData = q.Text(5);
  o.CatalogVersion = q.Text(6);
  if (!q.IsNull(7)) o.PurchaseDate = q.Text(7);
  return o;
}

constexpr const char* kColumns =
    "instance_id, player_id, item_id, item_class, remaining_uses, custom_data, catalog_version, purchase_date";

}  // namespace

Json OwnedInstance::ToJson() const {
  Json item = {{"ItemInstanceId", InstanceId}, {"ItemId", ItemId}, {"ItemClass", ItemClass},
               {"CatalogVersion", CatalogVersion}};
  // Uses are limited to 0 to kMaxAmount in the reply only; the row is not changed. An instance
  // without uses, such as a bundle, has no RemainingUses key at all.
  if (RemainingUses) item["RemainingUses"] = std::clamp<int64_t>(*RemainingUses, 0, kMaxAmount);
  if (CustomData) {
    Json custom = Json::parse(*CustomData, nullptr, false);
    // Custom data that does not parse, or is not a JSON object, is left out of the reply without
    // an error.
    if (custom.is_object()) item["CustomData"] = custom;
  }
  if (PurchaseDate) item["PurchaseDate"] = *PurchaseDate;
  return item;
}

std::optional<OwnedInstance> FindOwned(RequestContext& ctx, const std::string& instanceId) {
  auto q = ctx.Db.Prepare(std::string("SELECT ") + kColumns +
                          " FROM inventory_items WHERE instance_id = ?1 AND player_id = ?2");
  // Filtering by player makes another player's instance look the same as an unknown one.
  q.Bind(1, instanceId).Bind(2, ctx.PlayerId);
  if (!q.Step()) return std::nullopt;
  return Row(q);
}

std::optional<Json> AddCards(RequestContext& ctx, const Backend::CatalogItem& item, int32_t count) {
  if (count <= 0) return std::nullopt;
  // Should the player have several rows of the card, the one with the lowest rowid takes the
  // copies.
  auto q = ctx.Db.Prepare(std::string("SELECT ") + kColumns +
                          " FROM inventory_items WHERE player_id = ?1 AND item_id = ?2 "
                          "AND item_class IN ('Manager', 'Business', 'Gear') ORDER BY rowid LIMIT 1");
  q.Bind(1, ctx.PlayerId).Bind(2, item.ItemId);
  OwnedInstance stack;
  if (q.Step()) {
    stack = Row(q);
    // A stack whose uses are NULL counts as one card, so adding 5 gives 6. The sum is made in 64
    // bits before it is capped, so it cannot wrap around.
    const int64_t total = std::min<int64_t>(stack.RemainingUses.value_or(1) + count, kMaxAmount);
    auto update = ctx.Db.Prepare("UPDATE inventory_items SET remaining_uses = ?1 WHERE instance_id = ?2");
    if (!update.Bind(1, total).Bind(2, stack.InstanceId).Run()) return std::nullopt;
    stack.RemainingUses = total;
  } else {
    // Step() is false both for no row and for a failed read. Without this test a failed read would
    // insert a second stack of the card.
    if (q.Failed()) return std::nullopt;
    stack.InstanceId = Engine::Net::RandomHex(8);
    stack.PlayerId = ctx.PlayerId;
    stack.ItemId = item.ItemId;
    stack.ItemClass = item.ItemClass;
    stack.CatalogVersion = item.CatalogVersion;
    stack.RemainingUses = count;
    stack.CustomData = R"({"Rank":"0"})";
    auto insert = ctx.Db.Prepare(
        "INSERT INTO inventory_items (instance_id, player_id, item_id, item_class, remaining_uses, custom_data, "
        "catalog_version) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    if (!insert.Bind(1, stack.InstanceId).Bind(2, ctx.PlayerId).Bind(3, item.ItemId).Bind(4, item.ItemClass)
             .Bind(5, static_cast<int64_t>(count)).Bind(6, *stack.CustomData).Bind(7, item.CatalogVersion).Run())
      return std::nullopt;
  }
  Json granted = stack.ToJson();
  // This is the requested count even when the cap kept part of it out of the stack.
  granted["UsesIncrementedBy"] = count;
  return granted;
}

std::optional<Json> CreateInstance(RequestContext& ctx, const Backend::CatalogItem& item) {
  OwnedInstance o;
  o.InstanceId = Engine::Net::RandomHex(8);
  o.PlayerId = ctx.PlayerId;
  o.ItemId = item.ItemId;
  o.ItemClass = item.ItemClass;
  o.CatalogVersion = item.CatalogVersion;
  if (item.ItemClass == Backend::ItemClasses::Bundle) {
    const int64_t ms = ctx.NowMs;
    // Rounds down for times before 1970 too, so that the remainder is never negative: -1 ms gives
    // second -1 and 999 ms, where plain division would give second 0 and -1 ms. The remainder is
    // then turned into ticks of 100 ns, so 1500 ms becomes 1 second and 5,000,000 ticks.
    const int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    const int64_t ticks = Scripts::Orrindale::BackendExtensions::TicksFromUnix(seconds, (ms - seconds * 1000) * 10'000);
    o.PurchaseDate = Scripts::Orrindale::BackendExtensions::FormatPurchaseDate(ticks);
  } else {
    // Only instances other than bundles have uses: the catalog's usage count, or 1 when it gives
    // none. A bundle has its purchase date instead, from which ProcessItems derives the seed.
    o.RemainingUses = item.Consumable && item.Consumable->UsageCount ? *item.Consumable->UsageCount : 1;
  }
  auto insert = ctx.Db.Prepare(
      "INSERT INTO inventory_items (instance_id, player_id, item_id, item_class, remaining_uses, custom_data, "
      "catalog_version, purchase_date) VALUES (?1, ?2, ?3, ?4, ?5, NULL, ?6, ?7)");
  insert.Bind(1, o.InstanceId).Bind(2, ctx.PlayerId).Bind(3, o.ItemId).Bind(4, o.ItemClass);
  // Unset values are bound as NULL, so that Row reads them back as unset.
  if (o.RemainingUses) insert.Bind(5, *o.RemainingUses); else insert.BindNull(5);
  insert.Bind(6, o.CatalogVersion);
  if (o.PurchaseDate) insert.Bind(7, *o.PurchaseDate); else insert.BindNull(7);
  if (!insert.Run()) return std::nullopt;
  Json granted = o.ToJson();
  granted["UsesIncrementedBy"] = 1;
  return granted;
}

bool RemoveInstance(RequestContext& ctx, const std::string& instanceId) {
  auto del = ctx.Db.Prepare("DELETE FROM inventory_items WHERE instance_id = ?1 AND player_id = ?2");
  // A DELETE that matches no row still runs without error, so the number of changed rows shows
  // whether the instance was there.
  return del.Bind(1, instanceId).Bind(2, ctx.PlayerId).Run() && ctx.Db.Changes() == 1;
}

int64_t Balance(RequestContext& ctx, const std::string& currency) {
  auto q = ctx.Db.Prepare("SELECT amount FROM inventory_currencies WHERE player_id = ?1 AND currency = ?2");
  q.Bind(1, ctx.PlayerId).Bind(2, currency);
  // A player without a row for the currency has a balance of 0.
  return q.Step() ? q.Int(0) : 0;
}

bool AddCurrency(RequestContext& ctx, const std::string& currency, int64_t amount) {
  if (amount == 0) return true;
  // A balance of 2147483600 plus 100 is stored as 2147483647. A negative amount stops at 0, so 3
  // minus 5 gives 0 and still succeeds; Debit is the one that refuses a short balance.
  const int64_t total = std::clamp<int64_t>(Balance(ctx, currency) + amount, 0, kMaxAmount);
  auto upsert = ctx.Db.Prepare(
      "INSERT INTO inventory_currencies (player_id, currency, amount) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (player_id, currency) DO UPDATE SET amount = excluded.amount");
  if (!upsert.Bind(1, ctx.PlayerId).Bind(2, currency).Bind(3, total).Run()) return false;
  // The subscriber board is the server's SU balance, written with the deposit.
  if (currency == kSubscribers && amount > 0)
    return LeaderboardScores::Set(ctx, ServerTables(ctx.Settings).MainWorldId + "-SU", total);
  return true;
}

bool Debit(RequestContext& ctx, const std::string& currency, int64_t amount) {
  if (amount < 0) return false;
  if (amount == 0) return true;
  if (Balance(ctx, currency) < amount) return false;
  // The condition on the amount repeats the check above inside the statement, so the balance
  // cannot go below 0. If it does not hold, no row changes and the result is false.
  auto update = ctx.Db.Prepare(
      "UPDATE inventory_currencies SET amount = amount - ?1 WHERE player_id = ?2 AND currency = ?3 AND amount >= ?1");
  return update.Bind(1, amount).Bind(2, ctx.PlayerId).Bind(3, currency).Run() && ctx.Db.Changes() == 1;
}

std::set<std::string> OwnedCardIds(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables) {
  std::set<std::string> owned;
  // No DISTINCT: with it the planner walks every item of the player (a
  // player holding thousands of crates made each opening scan them all, on
  // the one writer); without it the class index answers from the cards alone.
  // The set removes repeats.
  auto q = ctx.Db.Prepare(
      "SELECT item_id FROM inventory_items WHERE player_id = ?1 "
      "AND item_class IN ('Manager', 'Business', 'Gear')");
  q.Bind(1, ctx.PlayerId);
  while (q.Step()) {
    std::string id = q.Text(0);
    // Ids that none of the three card tables defines are left out, although the player holds them.
    if (tables.Managers.count(id) || tables.Businesses.count(id) || tables.Gear.count(id)) owned.insert(std::move(id));
  }
  return owned;
}

std::optional<Json> GrantOpening(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables, const Scripts::GachaOpening::OpeningResult& result,
                                 const std::string& source) {
  const auto catalog = ServerCatalog::For(ctx.Settings);
  Json grants = Json::array();
  for (const auto& [id, count] : result.Items) {
    const Backend::CatalogItem* item = catalog->Find(id);
    // A draw that cannot be granted is logged and skipped: it is missing from the reply, and the
    // rest of the opening still goes through.
    if (!item || !Backend::ItemClasses::IsCard(item->ItemClass) || count <= 0) {
      Engine::Log::Error(fmt::format("{} drew {} x{}, which is not a card: not granted", source, id, count));
      continue;
    }
    auto granted = ItemGrants::AddCards(ctx, *item, count);
    if (!granted) return std::nullopt;
    grants.push_back(std::move(*granted));
  }
  Json currencies = Json::object();
  // Runs before the first deposit, and a failure here gives up the whole grant, cards included.
  if (!InventoryModule::EnsureStartingBalances(ctx)) return std::nullopt;
  for (const auto& [code, amount] : result.Currencies) {
    // Each drawn currency is reported, but those the device holds are not added to a balance here.
    currencies[code] = amount;
    if (IsDeviceHeldCurrency(&tables, code)) continue;
    if (!ItemGrants::AddCurrency(ctx, code, amount)) return std::nullopt;
  }
  return Json{{"ItemGrantResults", grants}, {"Currencies", currencies}};
}

}  // namespace Server::ItemGrants
