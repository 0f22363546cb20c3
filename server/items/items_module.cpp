/*
 * Handles the requests that buy, use up and open a player's items, and serves the catalog.
 * PurchaseItem checks the request against the catalog and CheckTerms, takes the price, creates the
 * item and records what limits a later purchase. A bought bundle waits as an instance until
 * ProcessItems repeats the draw on the server, grants the result and deletes it. ConsumeItem
 * lowers the uses of an instance. The handlers write in several steps and rely on a failed result
 * rolling all of them back.
 */
#include "server/items/items_module.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/backend_errors.h"
#include "backend/items/purchase_date.h"
#include "core/items/gacha_opening.h"
#include "engine/core/log.h"
#include "engine/fields/json_fields.h"
#include "server/inventory/inventory_module.h"
#include "server/items/free_crate.h"
#include "server/items/idempotency_store.h"
#include "server/items/item_grants.h"
#include "server/items/player_prestige.h"
#include "server/items/server_catalog.h"
#include "server/items/server_tables.h"
#include "server/items/store_offer_terms.h"
#include "toolkit/backend_extensions.h"

namespace Server {
namespace {

using Backend::BackendErrorCode;
namespace Classes = Backend::ItemClasses;

ClientResult Refuse(BackendErrorCode code, const std::string& name, std::string message) {
  return ClientResult::Failure(static_cast<int>(code), name, std::move(message));
}

// Granting and spending refusals ask the game to reload.
FunctionResult Refusal(std::string message) { return FunctionResult::Error(std::move(message), true); }

// The configuration and catalog versions a request was made against must be
// the server's, or the two sides would open bundles from different tables.
std::optional<std::string> VersionMismatch(const ServerSettings& settings, const Json& args) {
  const PublishedTables& published = ServerTables(settings);
  // A missing or non-integer version becomes -1 and is looked up like any other, so the refusal
  // names -1 as the version.
  const int version = args.is_object() && args.contains("ConfigVersion") && args["ConfigVersion"].is_number_integer()
                          ? args["ConfigVersion"].get<int>()
                          : -1;
  if (!published.ForVersion(version))
    return fmt::format("Configuration version {} is not the server's ({})", version, published.Live);
  const auto catalog = ServerCatalog::For(settings);
  for (const char* key : {"CatalogVersion", "MainCatalogVersion"}) {
    // The catalog versions are optional: an absent or null one passes, and one that is present
    // must be a string equal to the server's version.
    if (!args.contains(key) || args[key].is_null()) continue;
    if (!args[key].is_string() || args[key].get<std::string>() != catalog->Version)
      return fmt::format("Catalog version {} is not the server's ({})", args[key].dump(), catalog->Version);
  }
  return std::nullopt;
}

// The world Id a request names by its Id or its configuration id.
std::optional<std::string> WorldIdOf(const Scripts::Configs::ConfigTables& tables, const std::string& named) {
  // Two passes, so that a match by Id wins over a match by ConfigId even when the world with that
  // ConfigId comes earlier in the list.
  for (const auto& world : tables.Worlds)
    if (world.Id == named) return world.Id;
  for (const auto& world : tables.Worlds)
    if (world.ConfigId == named) return world.Id;
  return std::nullopt;
}

bool HasTag(const Backend::CatalogItem& item, std::string_view tag) {
  return std::find(item.Tags.begin(), item.Tags.end(), tag) != item.Tags.end();
}

// Real money goes through the platform store and RedeemStoreReceipt, never a balance.
constexpr std::string_view kRealMoney = "RM";
ClientResult RealMoneyRefusal(const std::string& itemId) {
  return Refuse(BackendErrorCode::InvalidParams, "RealMoneyItem", itemId + " is sold for real money, through the platform store");
}

// What a purchase records once it is paid for.
struct PurchaseTerms {
  std::string WorldId;  // the world the purchase is made in
  // Set by CheckTerms when the store entry can be bought only once; PurchaseItem records it after
  // the item is created.
  std::optional<std::string> OneTimeSaleId;
  bool FreeCrate = false;  // paid with a world's free-crate currency
};

// The refusal of a purchase whose world, store entry (its world, prestige,
// end and one-time limits) or free crate the server's records do not allow.
std::optional<ClientResult> CheckTerms(RequestContext& ctx, const Backend::PurchaseItemWireRequest& request,
                                       PurchaseTerms& terms) {
  // Fills `terms` while it checks, so they are complete only when no refusal is returned. The
  // world is settled first because both the free crate and the store entry are judged by it.
  const PublishedTables& published = ServerTables(ctx.Settings);
  const auto& tables = published.LiveTables;
  if (!tables) return Refuse(BackendErrorCode::InternalError, "InternalError", "No configuration is published");
  // An empty WorldId means the main world, while a name that matches no world is refused.
  const std::optional<std::string> world =
      request.WorldId.empty() ? std::optional<std::string>(published.MainWorldId) : WorldIdOf(*tables, request.WorldId);
  if (!world) return Refuse(BackendErrorCode::InvalidParams, "InvalidParams", "No world " + request.WorldId);
  terms.WorldId = *world;
  if (FreeCrate::IsFreeCrateCurrency(*tables, request.VirtualCurrency)) {
    if (auto why = FreeCrate::Refusal(ctx, *tables, terms.WorldId, request.VirtualCurrency, request.ItemId))
      return Refuse(BackendErrorCode::InvalidParams, "NotTheFreeCrate", *why);
    // Must happen before PurchaseItem debits the currency: a unit whose period has passed is only
    // added to the balance here, and without it the purchase would fail for lack of funds.
    if (!FreeCrate::Recharge(ctx, *tables))
      return Refuse(BackendErrorCode::InternalError, "InternalError", "Could not read the free crate");
    terms.FreeCrate = true;
  }
  // A purchase outside a store has no offer limits to check; the free-crate rules above apply to
  // it all the same.
  if (request.StoreId.empty()) return std::nullopt;
  auto verdict = StoreOfferTerms::Check(ctx, *tables, terms.WorldId, request.StoreId, request.ItemId);
  if (verdict.Refused) return Refuse(BackendErrorCode::InvalidParams, verdict.Refused->Error, verdict.Refused->Message);
  terms.OneTimeSaleId = std::move(verdict.Terms.OneTimeSaleId);
  return std::nullopt;
}

// The amount charged comes from the catalog; the request's price only has to agree with it. The
// refusals about item, price and class come before the debit, and the records of the free crate
// and the one-time sale are written last, once the item exists.
ClientResult PurchaseItem(RequestContext& ctx, const Json& body) {
  Backend::PurchaseItemWireRequest request;
  Engine::Fields::ReadContext read;
  read.What = "PurchaseItem request";
  if (!body.is_object() || !Engine::Fields::FromJson(body, request, read) || request.ItemId.empty() ||
      request.VirtualCurrency.empty())
    return Refuse(BackendErrorCode::InvalidParams, "InvalidParams", "PurchaseItem needs ItemId, VirtualCurrency and Price");
  const auto catalog = ServerCatalog::For(ctx.Settings);
  if (!request.CatalogVersion.empty() && request.CatalogVersion != catalog->Version)
    return Refuse(BackendErrorCode::InvalidParams, "InvalidParams",
                  "Catalog version " + request.CatalogVersion + " is not the server's");
  if (!request.StoreId.empty() && !catalog->HasStore(request.StoreId))
    return Refuse(BackendErrorCode::ItemNotFound, "StoreNotFound", "No store " + request.StoreId);
  if (request.VirtualCurrency == kRealMoney) return RealMoneyRefusal(request.ItemId);
  PurchaseTerms terms;
  if (auto refused = CheckTerms(ctx, request, terms)) return std::move(*refused);
  const Backend::CatalogItem* item = catalog->Find(request.ItemId);
  if (!item) return Refuse(BackendErrorCode::ItemNotFound, "ItemNotFound", "No catalog item " + request.ItemId);
  // The tag decides whatever currency the request names, so such an item cannot be bought from a
  // balance even if the catalog lists a price in that currency.
  if (HasTag(*item, "IAP")) return RealMoneyRefusal(request.ItemId);
  const auto* prices = catalog->Prices(request.StoreId, request.ItemId);
  // Without prices the iterator is only a placeholder; the next test looks at `prices` first and
  // never compares it.
  const auto price = prices ? prices->find(request.VirtualCurrency) : std::map<std::string, uint32_t>::const_iterator();
  if (!prices || price == prices->end())
    return Refuse(BackendErrorCode::WrongPrice, "WrongVirtualCurrency",
                  request.ItemId + " is not sold for " + request.VirtualCurrency);
  // The sign is tested before the cast, because -1 would turn into 4294967295 as an unsigned
  // number.
  if (request.Price < 0 || static_cast<uint32_t>(request.Price) != price->second)
    return Refuse(BackendErrorCode::WrongPrice, "WrongPrice",
                  fmt::format("{} costs {} {}, not {}", request.ItemId, price->second, request.VirtualCurrency,
                              request.Price));
  // Lets through just the classes the grant below can create: cards through AddCards, bundles and
  // time warps through CreateInstance.
  if (!Classes::IsCard(item->ItemClass) && item->ItemClass != Classes::Bundle && item->ItemClass != Classes::Timewarp)
    return Refuse(BackendErrorCode::InvalidParams, "ItemNotPurchasable",
                  request.ItemId + " of class " + item->ItemClass + " cannot be bought");

  if (!InventoryModule::EnsureStartingBalances(ctx))
    return Refuse(BackendErrorCode::InternalError, "InternalError", "Could not read the balances");
  // A refused debit changes nothing, so the balance read for the message is the one that was too
  // low.
  if (!ItemGrants::Debit(ctx, request.VirtualCurrency, price->second))
    return Refuse(BackendErrorCode::InsufficientFunds, "InsufficientFunds",
                  fmt::format("{} costs {} {}; the balance is {}", request.ItemId, price->second,
                              request.VirtualCurrency, ItemGrants::Balance(ctx, request.VirtualCurrency)));
  // A card adds one copy to the player's stack, while a bundle or time warp becomes a new instance
  // with its own id.
  std::optional<Json> granted =
      Classes::IsCard(item->ItemClass) ? ItemGrants::AddCards(ctx, *item, 1) : ItemGrants::CreateInstance(ctx, *item);
  if (!granted) return Refuse(BackendErrorCode::InternalError, "InternalError", "Could not create the item");
  // A racing copy that recorded the one-time purchase first makes this fail, which rolls the purchase back.
  if (terms.FreeCrate && !FreeCrate::RecordSpent(ctx, request.VirtualCurrency))
    return Refuse(BackendErrorCode::InternalError, "InternalError", "Could not record the free crate");
  // This comes after the debit and the grant, so returning the refusal has to undo both.
  if (terms.OneTimeSaleId && !StoreOfferTerms::RecordOneTime(ctx, terms.WorldId, *terms.OneTimeSaleId))
    return Refuse(BackendErrorCode::InvalidParams, "AlreadyPurchased",
                  *terms.OneTimeSaleId + " was already bought in " + terms.WorldId);
  return ClientResult::Success(Json{{"Items", Json::array({*granted})}});
}

ClientResult ConsumeItem(RequestContext& ctx, const Json& body) {
  Backend::ConsumeItemWireRequest request;
  if (!body.is_object() || !Engine::Fields::FromJson(body, request, "ConsumeItem request") ||
      request.ItemInstanceId.empty() || request.ConsumeCount < 1)
    return Refuse(BackendErrorCode::InvalidParams, "InvalidParams",
                  "ConsumeItem needs an ItemInstanceId and a ConsumeCount of at least 1");
  // The class and the uses are taken from the stored row; the request supplies only the instance
  // id and the count.
  auto owned = ItemGrants::FindOwned(ctx, request.ItemInstanceId);
  if (!owned)
    return Refuse(BackendErrorCode::ItemNotFound, "ItemNotFound", "No item instance " + request.ItemInstanceId);
  const auto catalog = ServerCatalog::For(ctx.Settings);
  const Backend::CatalogItem* item = catalog->Find(owned->ItemId);
  // A time warp can be consumed by its class alone, even if the catalog has no such item. Other
  // classes need a catalog item with a Consumable entry.
  const bool consumable = owned->ItemClass == Classes::Timewarp || (item && item->Consumable);
  // An instance without a number of uses is refused too, so the subtraction below has a value to
  // work with.
  if (!consumable || !owned->RemainingUses)
    return Refuse(BackendErrorCode::InvalidParams, "ItemNotConsumable", owned->ItemId + " cannot be consumed");
  if (*owned->RemainingUses < request.ConsumeCount)
    return Refuse(BackendErrorCode::NoRemainingUses, "NoRemainingUses",
                  fmt::format("{} has {} uses left, not {}", request.ItemInstanceId, *owned->RemainingUses,
                              request.ConsumeCount));
  const int64_t left = *owned->RemainingUses - request.ConsumeCount;
  bool ok;
  // Using up the last use deletes the row instead of keeping it at 0. With 3 uses left, consuming
  // 2 stores 1, consuming 3 deletes the row, and consuming 4 was refused above. A later request
  // for the deleted instance gets ItemNotFound.
  if (left == 0) {
    ok = ItemGrants::RemoveInstance(ctx, owned->InstanceId);
  } else {
    auto update = ctx.Db.Prepare(
        "UPDATE inventory_items SET remaining_uses = ?1 WHERE instance_id = ?2 AND player_id = ?3");
    ok = update.Bind(1, left).Bind(2, owned->InstanceId).Bind(3, ctx.PlayerId).Run();
  }
  if (!ok) return Refuse(BackendErrorCode::InternalError, "InternalError", "Could not consume the item");
  return ClientResult::Success(Json{{"ItemInstanceId", owned->InstanceId}, {"RemainingUses", left}});
}

// Opens one bundle by drawing again on the server, from the seed, tables, prestige and owned cards
// that the server works out itself. The cards and currencies are granted first, then the instance
// is removed and the reply is stored; a failure at any of these steps refuses the request, so that
// no part of the opening remains.
FunctionResult ProcessItems(RequestContext& ctx, const Json& args) {
  Backend::AzureProcessItemsRequest request;
  Engine::Fields::ReadContext read;
  read.What = "ProcessItems arguments";
  if (!args.is_object() || !Engine::Fields::FromJson(args, request, read))
    return Refusal("ProcessItems needs ItemInstanceIds and a Seed");
  // The instance id is the key the reply is stored under, so one request can open only one
  // instance.
  if (request.ItemInstanceIds.size() != 1)
    return Refusal(fmt::format("ProcessItems opens exactly one instance, not {}", request.ItemInstanceIds.size()));
  if (auto why = VersionMismatch(ctx.Settings, args)) return Refusal(*why);
  const std::string& instanceId = request.ItemInstanceIds.front();

  // A repeat returns the first reply and grants nothing.
  if (auto stored = Idempotency::StoredReply(ctx, "ProcessItems", instanceId)) return FunctionResult::Ok(*stored);

  // Has to follow the lookup of the stored reply: a finished opening has deleted this row, and a
  // repeat would be refused here instead of getting its first reply.
  auto owned = ItemGrants::FindOwned(ctx, instanceId);
  if (!owned) return Refusal("No unopened item instance " + instanceId);
  if (owned->ItemClass != Classes::Bundle) return Refusal(instanceId + " is a " + owned->ItemClass + ", not a bundle");

  // Stays empty when the row has no purchase date, and goes into the seed in that state.
  std::optional<int64_t> ticks;
  if (owned->PurchaseDate) ticks = Scripts::Orrindale::BackendExtensions::ParsePurchaseDateTicks(*owned->PurchaseDate);
  // The seed is computed from the stored purchase date, the item id and the player id. The
  // request's seed is only compared with it, so a player cannot choose the draw, and a difference
  // shows up before anything is granted.
  const uint32_t seed =
      Scripts::Orrindale::BackendExtensions::GetStableHashcode({ticks, owned->ItemId}, ctx.PlayerId);
  if (request.Seed != seed) return Refusal(fmt::format("Seed {} does not match the instance", request.Seed));

  const PublishedTables& published = ServerTables(ctx.Settings);
  // The draw uses the tables of the version the request names, which need not be the live one;
  // VersionMismatch has already refused versions the server does not have.
  const auto tables = published.ForVersion(request.ConfigVersion);
  // The world's own id (the game sends its configuration id as WorldId and its own id as NonConfigWorldId).
  std::string worldId = published.MainWorldId;
  // NonConfigWorldId is taken as it stands and wins over WorldId. With neither, the main world
  // counts.
  if (request.NonConfigWorldId && !request.NonConfigWorldId->empty()) {
    worldId = *request.NonConfigWorldId;
  } else if (request.WorldId && !request.WorldId->empty()) {
    // A name that matches no world is kept unchanged, so that the prestige lookup below refuses it
    // and the message shows what was sent.
    worldId = WorldIdOf(*tables, *request.WorldId).value_or(*request.WorldId);
  }
  const std::optional<int> prestige = PlayerPrestige::Count(ctx, *tables, worldId);
  if (!prestige) return Refusal("No world " + worldId);
  // The owned cards are an input of the draw, so they must be read before the loop below adds new
  // ones; otherwise the result could differ from the one the game predicted.
  const auto result = Scripts::GachaOpening::LocalGrantBundleItemToPlayer(
      *tables, published.MainWorldId, owned->ItemId, *prestige, ItemGrants::OwnedCardIds(ctx, *tables), seed);

  const auto catalog = ServerCatalog::For(ctx.Settings);
  Json grants = Json::array();
  // The same steps as ItemGrants::GrantOpening, but with a separate refusal message for the cards,
  // the balances and the currencies. A change to how draws are granted has to be made in both
  // places.
  for (const auto& [id, count] : result.Items) {
    const Backend::CatalogItem* item = catalog->Find(id);
    // The skipped draw does not fail the opening: the bundle is still used up, and the reply lists
    // only the cards that were granted.
    if (!item || !Classes::IsCard(item->ItemClass) || count <= 0) {
      Engine::Log::Error(fmt::format("Bundle {} drew {} x{}, which is not a card: not granted", owned->ItemId, id, count));
      continue;
    }
    auto granted = ItemGrants::AddCards(ctx, *item, count);
    if (!granted) return Refusal("Could not grant the cards");
    grants.push_back(std::move(*granted));
  }
  Json currencies = Json::object();
  if (!InventoryModule::EnsureStartingBalances(ctx)) return Refusal("Could not read the balances");
  for (const auto& [code, amount] : result.Currencies) {
    // Written to the reply before the test below, so the device also learns of the amounts it
    // keeps itself.
    currencies[code] = amount;
    // "SOFT" (seconds of production) and world soft currencies belong to the device.
    if (IsDeviceHeldCurrency(tables.get(), code)) continue;
    if (!ItemGrants::AddCurrency(ctx, code, amount)) return Refusal("Could not grant the currencies");
  }
  // Fails when the row is already gone, for RemoveInstance requires exactly one deleted row. The
  // cards and currencies granted above are then rolled back.
  if (!ItemGrants::RemoveInstance(ctx, instanceId)) return Refusal("Could not open the bundle");
  Json reply{{"ItemGrantResults", grants}, {"Currencies", currencies}};
  // The stored reply is the one returned below, so a repeat of this request gets the same cards
  // and currencies reported. If the key is already taken the insert fails, and so does the whole
  // opening.
  if (!Idempotency::StoreReply(ctx, "ProcessItems", instanceId, reply))
    return Refusal("Could not record the grant");
  return FunctionResult::Ok(reply);
}

}  // namespace

std::vector<Migration> ItemsModule::Migrations() const {
  // Each step joins two schemas into one SQL text, so the first has to end with its own ";", as
  // Idempotency::CreateTableSql does.
  return {Migration{1, std::string(Idempotency::CreateTableSql) + PlayerPrestige::CreateTableSql, {}},
          Migration{2, std::string(StoreOfferTerms::CreateTableSql) + FreeCrate::CreateTableSql, {}}};
}

void ItemsModule::Register(ModuleRegistry& registry) {
  registry.AddFunction("GetCatalog", [](RequestContext& ctx, const Json& args) {
    const auto catalog = ServerCatalog::For(ctx.Settings);
    for (const char* key : {"MainCatalogVersion"}) {
      // Only a version sent as a string can be refused; without one the caller gets the server's
      // current catalog. The handler uses the settings and the arguments but nothing of the
      // player, which anonymous access requires.
      if (args.is_object() && args.contains(key) && args[key].is_string() &&
          args[key].get<std::string>() != catalog->Version)
        return FunctionResult::Error("No catalog version " + args[key].get<std::string>(), true);
    }
    Json items = Json::array();
    for (const auto& item : catalog->Items) items.push_back(Engine::Fields::ToJson(item));
    return FunctionResult::Ok(Json{{"Items", std::move(items)}});
  }, Access::Anonymous);  // the same for every player, and asked for before a world (and its ticket) is loaded
  // The two client requests answer with a ClientResult that carries an error code and name, while
  // the functions answer with a FunctionResult, so a handler cannot be moved from one kind to the
  // other without changing its refusals.
  registry.AddClientRequest("PurchaseItem", PurchaseItem);
  registry.AddClientRequest("ConsumeItem", ConsumeItem);
  registry.AddFunction("ProcessItems", ProcessItems);
}

}  // namespace Server
