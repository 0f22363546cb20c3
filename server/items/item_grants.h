#pragma once
// Writing a player's items and balances for the item functions. Everything
// runs inside the request's transaction; a false result means the handler
// must fail (which rolls back whatever it wrote).
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "backend/config/config_tables.h"
#include "backend/wire/items_wire.h"
#include "core/items/gacha_opening.h"
#include "server/server_module.h"

namespace Server::ItemGrants {

// An owned instance row as the backend reports it.
struct OwnedInstance {
  std::string InstanceId, PlayerId, ItemId, ItemClass, CatalogVersion;
  std::optional<int64_t> RemainingUses;
  std::optional<std::string> CustomData, PurchaseDate;
  Json ToJson() const;
};

// The caller's instance with this id; none when it is unknown or another player's.
std::optional<OwnedInstance> FindOwned(RequestContext& ctx, const std::string& instanceId);

// Adds `count` cards to the player's one stack of the card (created with rank
// 0 when new); the granted instance with UsesIncrementedBy = count.
std::optional<Json> AddCards(RequestContext& ctx, const Backend::CatalogItem& item, int32_t count);

// A new instance of a bundle (with its purchase date) or a time warp.
std::optional<Json> CreateInstance(RequestContext& ctx, const Backend::CatalogItem& item);

bool RemoveInstance(RequestContext& ctx, const std::string& instanceId);

int64_t Balance(RequestContext& ctx, const std::string& currency);
// Adds to a balance; the sum saturates at the int32 range the game reads. A
// deposit of subscribers ("SU") also sets the player's "<main world>-SU" score.
bool AddCurrency(RequestContext& ctx, const std::string& currency, int64_t amount);
// Takes `amount` off the balance; false (nothing changed) when it is short.
bool Debit(RequestContext& ctx, const std::string& currency, int64_t amount);

// Every card id the player owns in any world that a card table defines: the
// "owned" of the bundle opening, the same definition the game uses.
std::set<std::string> OwnedCardIds(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables);

// Grants what an opening drew: its cards, and those of its currencies the
// server holds (the device keeps its views). The reply the game compares with
// its prediction: {"ItemGrantResults": [...], "Currencies": {...}}. `source`
// names the grant in the log line of a draw that is not a card.
std::optional<Json> GrantOpening(RequestContext& ctx, const Scripts::Configs::ConfigTables& tables,
                                 const Scripts::GachaOpening::OpeningResult& result, const std::string& source);

}  // namespace Server::ItemGrants
