/*
 * Turns a signed store receipt into a grant and answers store listings. A redemption passes the
 * signature and owner checks, a lookup in store_redemptions, the date and catalog checks, then
 * Grant, and ends with an insert that keeps the reply under the transaction id. The lookup and the
 * insert work as a pair: what one redemption stores, a repeat reads back. GetStoreItems only reads
 * the catalog.
 */
#include "server/store/store_module.h"

#include <cstdlib>

#include "backend/backend_errors.h"
#include "engine/core/log.h"
#include "server/items/item_grants.h"
#include "server/items/server_catalog.h"
#include "server/store/vip_subscription.h"
#include "services/store/store_receipt.h"

namespace Server {
namespace {

using Backend::BackendErrorCode;
namespace Classes = Backend::ItemClasses;

constexpr int64_t kFutureSlackSeconds = 60;

ClientResult Refuse(BackendErrorCode code, std::string name, std::string message) {
  return ClientResult::Failure(static_cast<int>(code), std::move(name), std::move(message));
}
ClientResult Invalid(std::string message) {
  return Refuse(BackendErrorCode::InvalidParams, "InvalidParams", std::move(message));
}
// Shares its numeric code with Invalid, so the name is what tells a client that the receipt was
// refused and not the shape of the request.
ClientResult InvalidReceipt(std::string message) {
  return Refuse(BackendErrorCode::InvalidParams, "InvalidReceipt", std::move(message));
}

// A non-empty environment variable wins over the settings; one set to nothing counts as unset.
std::string ReceiptSecret(const ServerSettings& settings) {
  if (const char* secret = std::getenv("VIDHOUSE_STORE_SECRET"); secret && *secret) return secret;
  return settings.StoreReceiptSecret;
}

bool HasTag(const Backend::CatalogItem& item, std::string_view tag) {
  for (const std::string& t : item.Tags)
    if (t == tag) return true;
  return false;
}

// The reply stored for a transaction, and whose it is.
struct Redeemed {
  std::string PlayerId;
  std::string Reply;
};
// Searches by transaction alone, so the row may belong to another player: compare PlayerId before
// using the reply.
std::optional<Redeemed> FindRedeemed(RequestContext& ctx, const std::string& transactionId) {
  auto st = ctx.Db.Prepare("SELECT player_id, reply FROM store_redemptions WHERE transaction_id = ?1");
  st.Bind(1, transactionId);
  if (!st.Step()) return std::nullopt;
  return Redeemed{st.Text(0), st.Text(1)};
}

// An expiry marks a subscription, which moves the VIP end and returns an empty array because no
// item is created. Nullopt means the grant failed, so callers must keep it apart from that empty
// success.
std::optional<Json> Grant(RequestContext& ctx, const Backend::CatalogItem& item, const Services::StoreReceipt& receipt) {
  Json items = Json::array();
  if (receipt.ExpiresUnixSeconds > 0) {
    // Receipts count in seconds, the VIP table in milliseconds: 1700000000 becomes 1700000000000.
    if (!VipSubscription::Extend(ctx, receipt.ExpiresUnixSeconds * 1000)) return std::nullopt;
    return items;
  }
  std::optional<Json> granted =
      Classes::IsCard(item.ItemClass) ? ItemGrants::AddCards(ctx, item, 1) : ItemGrants::CreateInstance(ctx, item);
  if (!granted) return std::nullopt;
  items.push_back(std::move(*granted));
  return items;
}

ClientResult RedeemStoreReceipt(RequestContext& ctx, const Json& body) {
  if (!body.is_object()) return Invalid("The request must be an object");
  auto text = body.find("Receipt");
  auto store = body.find("StoreId");
  // The types are settled here because get<std::string>() throws on any other JSON type.
  if (text == body.end() || !text->is_string() || store == body.end() || !store->is_string())
    return Invalid("RedeemStoreReceipt needs a Receipt and a StoreId");
  auto receipt = Services::VerifyStoreReceipt(ReceiptSecret(ctx.Settings), text->get<std::string>());
  if (!receipt) return InvalidReceipt("The receipt is not one the store signed");
  if (receipt->PlayerId != ctx.PlayerId) return InvalidReceipt("The receipt is another player's");

  // Comes before the date checks so that a retry still gets its stored reply once the receipt is
  // too old or the subscription has ended.
  if (auto redeemed = FindRedeemed(ctx, receipt->TransactionId)) {
    if (redeemed->PlayerId != ctx.PlayerId) return InvalidReceipt("The receipt was already redeemed");
    // The same player again (a reply lost on the way): the first answer, nothing more.
    Json stored = Json::parse(redeemed->Reply, nullptr, false);
    // With exceptions turned off, the parser reports broken text as a discarded value. Refusing
    // here keeps the purchase from being granted a second time.
    if (stored.is_discarded())
      return Refuse(BackendErrorCode::InternalError, "InternalError", "The stored reply could not be read");
    return ClientResult::Success(std::move(stored));
  }

  const int64_t now = ctx.NowMs / 1000;
  // With now at 1000, a purchase stamped 1060 passes and one stamped 1061 is refused, which
  // absorbs small clock differences.
  if (receipt->PurchasedUnixSeconds > now + kFutureSlackSeconds)
    return InvalidReceipt("The receipt is dated in the future");
  // A receipt of exactly the maximum age still passes.
  if (now - receipt->PurchasedUnixSeconds > ctx.Settings.StoreReceiptMaxAgeSeconds)
    return InvalidReceipt("The receipt is too old to redeem");
  // Zero means no subscription and skips this test; an expiry equal to now already counts as
  // ended.
  if (receipt->ExpiresUnixSeconds > 0 && receipt->ExpiresUnixSeconds <= now)
    return InvalidReceipt("The subscription on the receipt has ended");

  const auto catalog = ServerCatalog::For(ctx.Settings);
  const std::string storeId = store->get<std::string>();
  const Backend::CatalogItem* item = catalog->Find(receipt->ProductId);
  // The null test must come first, since HasTag reads the item. The named store must sell the
  // product too, so a genuine receipt sent with the wrong StoreId is refused.
  if (!item || !HasTag(*item, "IAP") || !catalog->Sells(storeId, receipt->ProductId))
    return InvalidReceipt(receipt->ProductId + " is not a real-money item of the store " + storeId);

  // Granting precedes the insert because the stored reply contains the granted items.
  std::optional<Json> items = Grant(ctx, *item, *receipt);
  if (!items) return Refuse(BackendErrorCode::InternalError, "InternalError", "Could not grant the purchase");
  Json reply{{"Items", std::move(*items)}, {"TransactionId", receipt->TransactionId}};
  auto st = ctx.Db.Prepare(
      "INSERT INTO store_redemptions (transaction_id, player_id, product_id, reply, redeemed_ms) "
      "VALUES (?1, ?2, ?3, ?4, ?5)");
  st.Bind(1, receipt->TransactionId).Bind(2, ctx.PlayerId).Bind(3, receipt->ProductId).Bind(4, reply.dump())
      .Bind(5, ctx.NowMs);
  // A racing copy that stored first makes this insert fail, which rolls the grant back.
  if (!st.Run()) return Refuse(BackendErrorCode::InternalError, "InternalError", "Could not record the purchase");
  return ClientResult::Success(std::move(reply));
}

// The entries of one store as the backend lists them; a request for a store
// that has a dated alias running is answered with that store and its id.
ClientResult GetStoreItems(RequestContext& ctx, const Json& body) {
  if (!body.is_object()) return Invalid("The request must be an object");
  auto store = body.find("StoreId");
  if (store == body.end() || !store->is_string() || store->get<std::string>().empty())
    return Invalid("GetStoreItems needs a StoreId");
  const auto catalog = ServerCatalog::For(ctx.Settings);
  // The version is optional: absent or null skips the comparison, while a value that is not a
  // string is refused like a wrong one.
  if (auto version = body.find("CatalogVersion"); version != body.end() && !version->is_null()) {
    if (!version->is_string() || version->get<std::string>() != catalog->Version)
      return Invalid("Catalog version " + version->dump() + " is not the server's");
  }
  // Casting before dividing keeps the fraction: 1500 ms gives 1.5 s, not 1.
  const std::string answered = catalog->AnsweredStoreId(store->get<std::string>(), static_cast<double>(ctx.NowMs) / 1000);
  const ServerCatalog::StoreDocument* doc = catalog->Store(answered);
  if (!doc) return Refuse(BackendErrorCode::ItemNotFound, "StoreNotFound", "No store " + store->get<std::string>());
  return ClientResult::Success(Json{{"StoreId", doc->StoreId},
                                    {"CatalogVersion", doc->CatalogVersion},
                                    {"MarketingData", doc->MarketingData},
                                    {"Store", doc->Entries}});
}

}  // namespace

std::vector<Migration> StoreModule::Migrations() const {
  // Both tables are created by migration 1. The first literal is wrapped in std::string because +
  // cannot join two C strings.
  return {{1,
           std::string("CREATE TABLE store_redemptions ("
                       "  transaction_id TEXT PRIMARY KEY, player_id TEXT NOT NULL, product_id TEXT NOT NULL,"
                       "  reply TEXT NOT NULL, redeemed_ms INTEGER NOT NULL);") +
               VipSubscription::CreateTableSql,
           nullptr}};
}

void StoreModule::Register(ModuleRegistry& registry) {
  registry.AddClientRequest("RedeemStoreReceipt", RedeemStoreReceipt);
  registry.AddClientRequest("GetStoreItems", GetStoreItems);
}

}  // namespace Server
