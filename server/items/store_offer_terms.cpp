/*
 * Decides whether a player may buy a store entry now, and records one-time purchases. Check finds
 * the entry in the server's catalog and tests world, prestige, end time and earlier purchase in
 * turn, stopping at the first refusal. It writes nothing itself: for a one-time offer it hands
 * back the sale id in Terms, which RecordOneTime must store once the purchase is paid for.
 */
#include "server/items/store_offer_terms.h"

#include <fmt/format.h>

#include "backend/items/store_offer.h"
#include "backend/rules/event_rules.h"
#include "server/items/player_prestige.h"
#include "server/items/server_catalog.h"

namespace Server::StoreOfferTerms {
namespace {

Verdict Unavailable(std::string message) { return Verdict{Refusal{"OfferUnavailable", std::move(message)}, {}}; }

bool BoughtInWorld(RequestContext& ctx, const std::string& worldId, const std::string& saleId) {
  auto st = ctx.Db.Prepare(
      "SELECT 1 FROM one_time_purchases WHERE player_id = ?1 AND world_id = ?2 AND sale_id = ?3");
  st.Bind(1, ctx.PlayerId).Bind(2, worldId).Bind(3, saleId);
  return st.Step();
}

// The entry of the store that sells the item (the last one, whose prices the catalog keeps).
const Json* EntryOf(const ServerCatalog::StoreDocument& store, const std::string& itemId) {
  const Json* found = nullptr;
  for (const Json& entry : store.Entries)
    if (entry["ItemId"] == itemId) found = &entry;
  return found;
}

}  // namespace

Verdict Check(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables, const std::string& worldId,
              const std::string& storeId, const std::string& itemId) {
  if (itemId == "Nothing") return Unavailable("Nothing is a placeholder, not an offer");
  // This shared_ptr keeps the catalog alive while store and entry point into it.
  const auto catalog = ServerCatalog::For(ctx.Settings);
  const ServerCatalog::StoreDocument* store = catalog->Store(storeId);
  const Json* entry = store ? EntryOf(*store, itemId) : nullptr;
  if (!entry) return Unavailable(fmt::format("The store {} does not sell {}", storeId, itemId));

  std::string why;
  const auto offer = Backend::ReadStoreOffer(entry->value("CustomData", Json()), &why);
  if (!offer) return Unavailable(fmt::format("{} of {} is not on sale: {}", itemId, storeId, why));
  if (!offer->World.empty() && offer->World != worldId)
    return Unavailable(fmt::format("{} of {} is sold in the world {}, not {}", itemId, storeId, offer->World, worldId));
  // A negative prestige means no limit. Otherwise the count must match exactly: an offer at 2 is
  // refused at 3 as well as at 1.
  if (offer->Prestige >= 0) {
    const std::optional<int> prestige = PlayerPrestige::Count(ctx, tables, worldId);
    if (!prestige) return Unavailable("No world " + worldId);
    if (*prestige != offer->Prestige)
      return Unavailable(fmt::format("{} of {} is sold at prestige {}, not {}", itemId, storeId, offer->Prestige,
                                     *prestige));
  }
  // The server clock is in milliseconds, while the end and event checks take seconds: 1500 becomes
  // 1.5.
  const double now = static_cast<double>(ctx.NowMs) / 1000;
  if (Backend::HasEnded(*offer, now))
    return Unavailable(fmt::format("The offer of {} in {} has ended", itemId, storeId));

  Verdict verdict;
  if (!offer->OneTime) return verdict;
  std::string eventId;
  // The running event's id goes into the sale id of an event offer, so without an event there is
  // nothing to check or record the purchase under.
  if (offer->SaleId == Backend::kEventSaleId) {
    const auto active = Scripts::EventRules::DeriveEvents(tables, now, std::nullopt).Active;
    if (!active) return Unavailable(fmt::format("{} of {} is an event offer and no event is running", itemId, storeId));
    eventId = active->EventId;
  }
  std::string saleId = Backend::SaleIdOf(*offer, itemId, eventId);
  if (BoughtInWorld(ctx, worldId, saleId))
    return Verdict{Refusal{"AlreadyPurchased", fmt::format("{} was already bought in {}", saleId, worldId)}, {}};
  verdict.Terms.OneTimeSaleId = std::move(saleId);
  return verdict;
}

bool RecordOneTime(RequestContext& ctx, const std::string& worldId, const std::string& saleId) {
  // A plain INSERT, not an upsert: a second row for the same player, world and sale breaks the
  // primary key, so Run fails and the repeat is noticed.
  auto st = ctx.Db.Prepare(
      "INSERT INTO one_time_purchases (player_id, world_id, sale_id, purchased_ms) VALUES (?1, ?2, ?3, ?4)");
  st.Bind(1, ctx.PlayerId).Bind(2, worldId).Bind(3, saleId).Bind(4, ctx.NowMs);
  return st.Run();
}

}  // namespace Server::StoreOfferTerms
